// The page: records given by the user (dropped or chosen), the tool's commands run on them in a
// worker (worker.js), and their results as figures, tables and the tool's own files to download.
// The numbers are the tool's: the page parses what the tool writes and draws it, and every
// download is the tool's output for the same command, byte for byte.
import {Figure, formatValue, valuesTable} from './figure.js';
import {designPanels} from './design.js';

const $ = (id) => document.getElementById(id);
// The most a file may have: the module's memory (2 GiB) must hold it and what is read from it.
const kMaxFileBytes = 1024 * 1024 * 1024;

// kept: the files of the page's own in /records (the target, its table, the suite of the scaled
// record), written again to a new worker.
const state = {files: new Map(), kept: new Map(), records: [], pairs: [], last: {}};
let worker = null;
let nextId = 1;
const pending = new Map();

// ---------------------------------------------------------------- the worker

function startWorker() {
  const plain = new URLSearchParams(location.search).get('module') === 'plain';
  worker = new Worker(plain ? './worker.js?module=plain' : './worker.js', {type: 'module'});
  worker.onmessage = (event) => {
    const m = event.data;
    if (m.type === 'ready') {
      $('version').textContent = `${m.version}, WebAssembly${m.simd ? ' with 128-bit SIMD' : ''}`;
      $('status').textContent = 'Ready: give record files.';
      document.body.dataset.ready = 'true';
      return;
    }
    if (m.type === 'failed') {
      $('status').textContent = `The module could not start: ${m.text}`;
      return;
    }
    if (m.type === 'progress') {
      $('progress').textContent = m.text;
      return;
    }
    const p = pending.get(m.id);
    if (!p) return;
    pending.delete(m.id);
    if (m.fatal) {
      p.reject(new Error(`the computation failed (${m.text}); the module was restarted`));
      restartWorker();
    } else {
      p.resolve(m);
    }
  };
  worker.onerror = (event) => {
    event.preventDefault();
    failAll(new Error(`the worker stopped (${event.message || 'error'}); it was restarted`));
    restartWorker();
  };
  for (const [name, bytes] of state.files) post({type: 'put', name, bytes: bytes.slice().buffer});
  for (const [name, bytes] of state.kept) post({type: 'put', name, bytes: bytes.slice().buffer});
}

function failAll(error) {
  for (const p of pending.values()) p.reject(error);
  pending.clear();
}

function restartWorker() {
  if (worker) worker.terminate();
  $('target-kind').addEventListener('change', showTargetFields);
  $('target-file').addEventListener('change', (event) => {
    const file = event.target.files[0];
    if (file) run(() => keepTargetTable(file));
  });
  showTargetFields();
  startWorker();
}

function post(message, transfer = []) {
  const id = nextId++;
  return new Promise((resolve, reject) => {
    pending.set(id, {resolve, reject});
    worker.postMessage({...message, id}, transfer);
  });
}

let busy = 0;
// Runs the tool on the worker: its JSON (or other) output files read back (with `whole`, the
// worker's whole answer: the outputs and the tool's standard output and error).
async function tool(args, outputs, what, whole = false) {
  busy += 1;
  $('progress').textContent = what;
  $('cancel').disabled = false;
  document.body.dataset.busy = 'true';
  try {
    const r = await post({type: 'run', args, outputs});
    if (r.code !== 0) throw new Error(r.message || r.stderr || `the tool ended with code ${r.code}`);
    return whole ? r : r.outputs;
  } finally {
    busy -= 1;
    if (busy === 0) {
      $('progress').textContent = 'nothing';
      $('cancel').disabled = true;
      delete document.body.dataset.busy;
    }
  }
}

function alertMessage(text) {
  const p = document.createElement('p');
  p.textContent = text;
  $('alerts').appendChild(p);
  $('status').textContent = text;
}

function clearAlerts() {
  $('alerts').replaceChildren();
}

// ---------------------------------------------------------------- records

function recordLabel(r) {
  return r.channel > 0 ? `${r.name} (channel ${r.channel})` : r.name;
}

function recordArgs(r) {
  return r.channel > 0 ? [r.file, '--channel', String(r.channel)] : [r.file];
}

async function addFiles(fileList) {
  clearAlerts();
  for (const file of fileList) {
    const name = file.name.replace(/[\/\\]/g, '_');
    if (file.size > kMaxFileBytes) {
      alertMessage(`${name}: ${(file.size / 1048576).toFixed(0)} MB is more than the page can hold (1024 MB); give it to the structnum tool instead.`);
      continue;
    }
    $('status').textContent = `Reading ${name} (${(file.size / 1048576).toFixed(1)} MB)…`;
    let bytes;
    try {
      bytes = new Uint8Array(await file.arrayBuffer());
    } catch (e) {
      alertMessage(`${name}: cannot be read: ${e.message}`);
      continue;
    }
    try {
      await post({type: 'put', name, bytes: bytes.slice().buffer});
      await tool(['inspect', name, '--out', '/work/one.json'], ['one.json'], `reading ${name}`);
      state.files.set(name, bytes);
    } catch (e) {
      alertMessage(`${name} was not added: ${e.message.replace(/^structnum: /, '')}`);
      post({type: 'remove', name}).catch(() => {});
    }
  }
  await inspectAll();
}

async function inspectAll() {
  if (state.files.size === 0) {
    state.records = [];
    state.pairs = [];
  } else {
    const out = await tool(['inspect', ...state.files.keys(), '--out', '/work/all.json'],
      ['all.json'], 'reading the headers');
    const j = JSON.parse(out['all.json']);
    state.records = j.records;
    state.pairs = j.pairs;
  }
  showRecords();
  $('status').textContent = `${state.records.length} record${state.records.length === 1 ? '' : 's'} ready.`;
}

function showRecords() {
  const list = $('record-list');
  list.replaceChildren();
  state.records.forEach((r, k) => {
    const div = document.createElement('div');
    div.className = 'record';
    const h = document.createElement('h3');
    h.textContent = recordLabel(r);
    div.appendChild(h);
    const dl = document.createElement('dl');
    const facts = [['Title', r.title], ['Format', r.format], ['Unit', r.record_unit ?? 'not stated'],
      ['Time step', `${r.time_step_s} s`], ['Samples', `${r.samples} (${formatValue(r.duration_s)} s)`],
      ['Station', r.station], ['Component', r.component], ['Sensor', r.sensor], ['Event', r.event_time],
      ['Magnitude', r.magnitude], ['First sample', r.first_sample_time], ['Filter', r.filter],
      ['Notes', r.notes.join('; ')]];
    for (const [label, value] of facts) {
      if (!value) continue;
      const dt = document.createElement('dt');
      dt.textContent = label;
      const dd = document.createElement('dd');
      dd.textContent = value;
      dl.append(dt, dd);
    }
    div.appendChild(dl);
    const show = button('Acceleration, velocity, displacement', () => showHistory(k), true);
    const remove = button('Remove', () => removeFile(r.file), true);
    div.append(show, ' ', remove);
    list.appendChild(div);
  });
  const options = state.records.map((r, k) => new Option(recordLabel(r), String(k)));
  for (const id of ['h1', 'h2', 'fourier-record', 'inelastic-record']) {
    $(id).replaceChildren(...options.map((o) => new Option(o.text, o.value)));
  }
  if (state.records.length > 1) $('h2').value = '1';
  for (const id of ['scale-what', 'match-what']) $(id).replaceChildren(...subjectOptions());
  $('pair').replaceChildren(new Option('chosen by hand (H1, H2)', ''), ...state.pairs.map((p, k) =>
    new Option(`${recordLabel(state.records[p.first])} + ${recordLabel(state.records[p.second])} (by ${p.by})`, String(k))));
  if (state.pairs.length) $('pair').value = '0';
}

async function removeFile(name) {
  state.files.delete(name);
  await post({type: 'remove', name});
  await inspectAll();
}

function button(text, action, secondary = false) {
  const b = document.createElement('button');
  b.type = 'button';
  b.textContent = text;
  if (secondary) b.className = 'secondary';
  b.addEventListener('click', () => run(action));
  return b;
}

// Runs an action of the page, its failure told as a message.
async function run(action) {
  try {
    clearAlerts();
    await action();
  } catch (e) {
    alertMessage(e.message.replace(/^structnum: /, ''));
  }
}

function processingArgs() {
  const args = [];
  for (const id of ['highpass', 'lowpass', 'order']) {
    const v = $(id).value.trim();
    if (v) args.push(`--${id}`, v);
  }
  if ($('baseline').value) args.push('--baseline', $('baseline').value);
  if ($('demean').checked) args.push('--demean');
  return args;
}

function parseCsv(text) {
  const lines = text.trim().split('\n');
  const header = lines[0].split(',');
  const columns = header.map(() => []);
  for (const line of lines.slice(1)) line.split(',').forEach((v, k) => columns[k].push(Number(v)));
  return {header, columns};
}

async function showHistory(k) {
  const r = state.records[k];
  const out = await tool(['history', ...recordArgs(r), ...processingArgs(), '--out', '/work/h.csv'],
    ['h.csv'], `the histories of ${recordLabel(r)}`);
  const {header, columns} = parseCsv(out['h.csv']);
  const box = $('history-figures');
  box.replaceChildren();
  const names = {acc: 'Acceleration', vel: 'Velocity', disp: 'Displacement'};
  for (let c = 1; c < header.length; ++c) {
    const [kind, ...unit] = header[c].split('_');
    new Figure(box, [{name: recordLabel(r), x: columns[0], y: columns[c]}], {
      title: `${names[kind] || kind} of ${recordLabel(r)}`, xLabel: 'time (s)',
      yLabel: `${names[kind] || kind} (${unit.join('/')})`, group: 'time'});
  }
  downloadLinks(box, 'history', [['CSV', async () => out['h.csv'], `${r.name}-history.csv`, 'text/csv']]);
}

// ---------------------------------------------------------------- downloads

function download(text, filename, type) {
  const url = URL.createObjectURL(new Blob([text], {type}));
  const a = document.createElement('a');
  a.href = url;
  a.download = filename;
  document.body.appendChild(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 10000);
}

function downloadLinks(container, name, items) {
  const div = document.createElement('div');
  div.className = 'downloads';
  for (const [label, text, filename, type] of items) {
    const b = document.createElement('button');
    b.type = 'button';
    b.className = 'secondary';
    b.textContent = `Download ${label}`;
    b.dataset.download = `${name}-${label.toLowerCase()}`;
    b.addEventListener('click', () => run(async () => download(await text(), filename, type)));
    div.appendChild(b);
  }
  container.prepend(div);
}

// The downloads of a panel: the same command as shown, each format run by the tool, its CSV and
// JSON written to /work or, for a file naming records by paths relative to its own folder (a
// suite), to the records' folder.
function panelDownloads(panel, name, args, svgArgs, inRecords = false) {
  const get = (format) => async () => {
    const path = inRecords ? `/records/.download.${format}` : `/work/d.${format}`;
    return (await tool([...args, '--format', format, '--out', path], [path], `the ${format.toUpperCase()} file`))[path];
  };
  const items = [['CSV', get('csv'), `${name}.csv`, 'text/csv'], ['JSON', get('json'), `${name}.json`, 'application/json']];
  if (svgArgs) {
    items.push(['SVG', async () => (await tool([...svgArgs, '--plot', '/work/d.svg', '--out', '/work/ignored.csv'],
      ['d.svg'], 'the SVG figure'))['d.svg'], `${name}.svg`, 'image/svg+xml']);
  }
  panelButtons(panel, items);
}

// A panel's download buttons, in place of those before.
function panelButtons(panel, items) {
  const box = document.querySelector(`.downloads[data-for="${panel}"]`);
  box.replaceChildren();
  const holder = document.createElement('div');
  downloadLinks(holder, panel, items);
  box.append(...holder.firstChild.childNodes);
}

// ---------------------------------------------------------------- computations

function needRecords(n = 1) {
  if (state.records.length < n) throw new Error(n === 1 ? 'Give a record file first.' : 'Give two horizontal components first.');
}

async function computeSpectra() {
  needRecords();
  const quantity = $('tripartite').checked ? 'psv' : $('quantity').value;
  const axes = $('tripartite').checked ? 'log-log' : $('axes').value;
  const common = ['--damping', $('damping').value, '--substeps', $('substeps').value, ...processingArgs()];
  const files = [...state.files.keys()];
  const args = ['spectrum', ...files, ...common];
  const out = await tool([...args, '--format', 'json', '--out', '/work/s.json'], ['s.json'], 'the response spectra');
  const j = JSON.parse(out['s.json']);
  const box = $('spectrum-out');
  box.replaceChildren();
  const first = state.records[0];
  const svg = ['spectrum', ...recordArgs(first), ...common, '--quantity', quantity, '--axes', axes,
    ...($('tripartite').checked ? ['--tripartite'] : [])];
  panelDownloads('spectrum', 'spectrum', args, svg);
  for (const r of j.records) {
    const series = r.spectra.map((s) => ({name: `${formatValue(s.damping * 100)} %`, x: r.periods, y: s[quantity]}));
    new Figure(box, series, {title: `${quantity.toUpperCase()} of ${r.name}${r.channel ? ` (channel ${r.channel})` : ''}`,
      xLabel: 'period (s)', yLabel: `${quantity.toUpperCase()} (${j.units[quantity]})`,
      xLog: axes.startsWith('log'), yLog: axes.endsWith('log'), group: 'period'});
  }
  state.last.spectrum = out['s.json'];
}

function chosenPair() {
  needRecords(2);
  if ($('pair').value !== '') {
    const p = state.pairs[Number($('pair').value)];
    return [state.records[p.first], state.records[p.second]];
  }
  const a = state.records[Number($('h1').value)], b = state.records[Number($('h2').value)];
  if (a === b) throw new Error('H1 and H2 are the same record: choose two components.');
  return [a, b];
}

async function computeRotd() {
  const [a, b] = chosenPair();
  if (a.channel > 0 || b.channel > 0) {
    if (a.file !== b.file || a.channel === b.channel) throw new Error('Channels of files of several are paired within one file only.');
  }
  const channelArgs = a.channel > 0 ? [a.file, b.file, '--channel', String(a.channel)] : [a.file, b.file];
  const args = ['rotd', ...channelArgs, ...($('gmroti').checked ? ['--gmroti'] : []), ...processingArgs()];
  const out = await tool([...args, '--format', 'json', '--out', '/work/r.json'], ['r.json'], 'the rotated spectra');
  const j = JSON.parse(out['r.json']);
  const s = j.spectra[0];
  const box = $('rotd-out');
  box.replaceChildren();
  panelDownloads('rotd', 'rotd', args, args);
  const names = ['rotd00', 'rotd50', 'rotd100', 'gmroti50'].filter((n) => s[n]);
  const k1 = j.periods.indexOf(1);
  if (k1 >= 0) {
    const line = document.createElement('p');
    line.className = 'result-line';
    line.id = 'rotd50-at-1s';
    line.dataset.value = String(s.rotd50[k1]);
    line.textContent = `RotD50 at 1 s: ${s.rotd50[k1]} ${j.acceleration_unit}` +
      (s.gmroti50 ? `; GMRotI50 at 1 s: ${s.gmroti50[k1]} ${j.acceleration_unit} (angle ${s.gmroti50_angle_deg}°)` : '');
    box.appendChild(line);
  }
  new Figure(box, names.map((n) => ({name: n.replace('rotd', 'RotD').replace('gmroti', 'GMRotI'), x: j.periods, y: s[n]})),
    {title: `Rotated PSA, ${formatValue(s.damping * 100)} % damping`, xLabel: 'period (s)',
      yLabel: `PSA (${j.acceleration_unit})`, xLog: true, yLog: true, group: 'period',
      caption: `Rotated PSA of ${a.name} and ${b.name}, ${formatValue(s.damping * 100)} % damping`});
  box.querySelector('table').id = 'rotd-table';
  state.last.rotd = out['r.json'];
}

async function computeMeasures() {
  needRecords();
  const args = ['measures', ...state.files.keys(), ...processingArgs()];
  const out = await tool([...args, '--format', 'json', '--out', '/work/m.json'], ['m.json'], 'the measures');
  const j = JSON.parse(out['m.json']);
  const box = $('measures-out');
  box.replaceChildren();
  panelDownloads('measures', 'measures', args, null);
  const keys = Object.keys(j.records[0]).filter((k) => typeof j.records[0][k] === 'number');
  const table = document.createElement('table');
  table.id = 'measures-table';
  table.createCaption().textContent = `Record measures (${j.processing})`;
  const head = table.createTHead().insertRow();
  for (const k of ['record', ...keys]) {
    const th = document.createElement('th');
    th.scope = 'col';
    th.textContent = k;
    th.title = j.definitions[k] || '';
    head.appendChild(th);
  }
  const body = table.createTBody();
  for (const r of j.records) {
    const tr = body.insertRow();
    const th = document.createElement('th');
    th.scope = 'row';
    th.textContent = r.record;
    tr.appendChild(th);
    for (const k of keys) tr.insertCell().textContent = String(r[k]);
  }
  const wrap = document.createElement('div');
  wrap.className = 'measures-table';
  wrap.appendChild(table);
  box.appendChild(wrap);
  state.last.measures = out['m.json'];
}

async function computeFourier() {
  needRecords();
  const r = state.records[Number($('fourier-record').value || 0)];
  const args = ['fourier', ...recordArgs(r), '--bandwidth', $('bandwidth').value, ...processingArgs()];
  const out = await tool([...args, '--format', 'json', '--out', '/work/f.json'], ['f.json'], 'the Fourier spectra');
  const j = JSON.parse(out['f.json']);
  const rec = j.records[0];
  const key = Object.keys(rec.raw).find((k) => k.startsWith('fas'));
  const box = $('fourier-out');
  box.replaceChildren();
  panelDownloads('fourier', 'fourier', args, args);
  new Figure(box, [{name: 'raw', x: rec.raw.frequency_hz, y: rec.raw[key]},
    {name: `smoothed (b = ${rec.smoothed.bandwidth})`, x: rec.smoothed.frequency_hz, y: rec.smoothed[key]}],
  {title: `Fourier amplitude of ${rec.record}`, xLabel: 'frequency (Hz)', yLabel: `FAS (${j.unit})`, xLog: true, yLog: true, group: 'frequency'});
}

async function computeInelastic() {
  needRecords();
  const r = state.records[Number($('inelastic-record').value || 0)];
  const args = ['inelastic', ...recordArgs(r), '--ductility', $('ductility').value, ...processingArgs()];
  const out = await tool([...args, '--format', 'json', '--out', '/work/i.json'], ['i.json'], 'the inelastic spectra');
  const j = JSON.parse(out['i.json']);
  const points = j.records[0].points;
  const byMu = new Map();
  for (const p of points) {
    const key = `μ = ${p.mu_target}, ${formatValue(p.damping * 100)} %`;
    if (!byMu.has(key)) byMu.set(key, {name: key, x: [], y: []});
    byMu.get(key).x.push(p.period_s);
    byMu.get(key).y.push(p.psa_g);
  }
  const box = $('inelastic-out');
  box.replaceChildren();
  panelDownloads('inelastic', 'inelastic', args, args);
  new Figure(box, [...byMu.values()], {title: `Constant-ductility PSA of ${j.records[0].record}`,
    xLabel: 'period (s)', yLabel: 'PSA (g)', xLog: true, yLog: true, group: 'period'});
}

// ---------------------------------------------------------------- panels

const design = designPanels({$, state, post, tool, needRecords, recordArgs, recordLabel, processingArgs,
  parseCsv, panelDownloads, panelButtons});
const {subjectOptions, showTargetFields, keepTargetTable, computeTarget, computeScale, computeCheck,
  computeMatch} = design;

// The computations of the page, each a panel's button. A further panel (targets, scaling,
// matching) adds its section to #more-panels and an entry here.
const panels = [
  {button: 'run-spectrum', action: computeSpectra},
  {button: 'run-rotd', action: computeRotd},
  {button: 'run-measures', action: computeMeasures},
  {button: 'run-fourier', action: computeFourier},
  {button: 'run-inelastic', action: computeInelastic},
  {button: 'run-target', action: computeTarget},
  {button: 'run-scale', action: computeScale},
  {button: 'run-check', action: computeCheck},
  {button: 'run-match', action: computeMatch},
];

function setUp() {
  for (const p of panels) $(p.button).addEventListener('click', () => run(p.action));
  const drop = $('drop');
  $('file-input').addEventListener('change', (event) => {
    const files = [...event.target.files];
    event.target.value = '';
    run(() => addFiles(files));
  });
  drop.addEventListener('keydown', (event) => {
    if (event.key === 'Enter' || event.key === ' ') {
      event.preventDefault();
      $('file-input').click();
    }
  });
  drop.addEventListener('dragover', (event) => {
    event.preventDefault();
    drop.classList.add('over');
  });
  drop.addEventListener('dragleave', () => drop.classList.remove('over'));
  drop.addEventListener('drop', (event) => {
    event.preventDefault();
    drop.classList.remove('over');
    const files = [...event.dataTransfer.files];
    run(() => addFiles(files));
  });
  // Files dropped anywhere else on the page are not opened by the browser in its place.
  window.addEventListener('dragover', (event) => event.preventDefault());
  window.addEventListener('drop', (event) => event.preventDefault());
  $('cancel').addEventListener('click', () => {
    failAll(new Error('stopped'));
    restartWorker();
    busy = 0;
    $('progress').textContent = 'nothing';
    $('cancel').disabled = true;
    delete document.body.dataset.busy;
  });
  $('target-kind').addEventListener('change', showTargetFields);
  $('target-file').addEventListener('change', (event) => {
    const file = event.target.files[0];
    if (file) run(() => keepTargetTable(file));
  });
  showTargetFields();
  startWorker();
}

setUp();
