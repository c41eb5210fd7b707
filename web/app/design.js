// The page's panels of design targets, scaling, code checks and spectral matching: the tool's
// target, scale, check and match commands run in the worker on the records given, with the
// target and the suite kept for the commands after them.
import {Figure, formatValue} from './figure.js';

// The panels' actions and the options of their record choices, on the page's own helpers
// (`page`: $, state, post, tool, needRecords, recordArgs, recordLabel,
// processingArgs, parseCsv, panelDownloads, panelButtons).
export function designPanels(page) {
  const {$, state, post, tool, needRecords, recordArgs, recordLabel, processingArgs, parseCsv,
    panelDownloads, panelButtons} = page;

  // The target, an uploaded table and the suite of the scaled record live in /records under names
  // no record file is given (a leading dot), so that scale, check and match read them after the run
  // that wrote them; the suite's paths are then the records' bare names, as the tool writes them
  // when run in the records' folder.
  const kTarget = '.target.csv';
  const kSuite = '.suite.csv';

  function keep(name, text) {
    state.kept.set(name, new TextEncoder().encode(text));
  }

  function showTargetFields() {
    for (const kind of ['asce7', 'ec8', 'table']) $(`target-${kind}`).hidden = $('target-kind').value !== kind;
  }

  // The table keeps its own name (the target's description names it) unless a record has it.
  async function keepTargetTable(file) {
    const own = file.name.replace(/[\/\\]/g, '_');
    const name = state.files.has(own) || own === kTarget || own === kSuite ? `.target-table-${own}` : own;
    const bytes = new Uint8Array(await file.arrayBuffer());
    await post({type: 'put', name, bytes: bytes.slice().buffer});
    state.kept.set(name, bytes);
    state.targetTable = name;
    $('status').textContent = `Target table ${file.name} given: compute the target.`;
  }

  function field(id) {
    const v = $(id).value.trim();
    if (!v) throw new Error(`Give ${$(id).parentElement.textContent.trim()}.`);
    return v;
  }

  function targetArgs() {
    const kind = $('target-kind').value;
    if (kind === 'asce7') {
      return ['target', 'asce7', '--sds', field('sds'), '--sd1', field('sd1'), '--tl', field('tl'),
        ...($('mcer').checked ? ['--mcer'] : [])];
    }
    if (kind === 'ec8') {
      const args = ['target', 'ec8', '--type', $('ec8-type').value, '--ground', $('ec8-ground').value,
        '--ag', field('ec8-ag')];
      for (const [id, option] of [['ec8-importance', '--importance'], ['ec8-damping', '--damping']]) {
        if ($(id).value.trim()) args.push(option, $(id).value.trim());
      }
      if ($('ec8-vertical').checked) args.push('--vertical');
      return args;
    }
    if (!state.targetTable) throw new Error('Choose a target file first.');
    return ['target', 'table', state.targetTable, ...($('table-mcer').checked ? ['--mcer'] : [])];
  }

  function needTarget() {
    if (!state.target) throw new Error('Compute the target first.');
  }

  function resultLine(box, id, value, text) {
    const line = document.createElement('p');
    line.className = 'result-line';
    line.id = id;
    line.dataset.value = String(value);
    line.textContent = text;
    box.appendChild(line);
  }

  async function computeTarget() {
    const args = targetArgs();
    const out = await tool([...args, '--format', 'json', '--out', '/work/t.json'], ['t.json'], 'the target');
    // The CSV every later command reads as --target.
    const file = `/records/${kTarget}`;
    const csv = (await tool([...args, '--out', file], [file], 'the target file'))[file];
    keep(kTarget, csv);
    const j = JSON.parse(out['t.json']);
    state.target = j;
    state.suite = null;
    const box = $('target-out');
    box.replaceChildren();
    panelDownloads('target', 'target', args, args);
    resultLine(box, 'target-pga', j.pga_g ?? '', `${j.description}; ` +
      `${j.pga_g === undefined ? 'no PGA in the table' : `PGA ${j.pga_g} g`}, ${formatValue(j.damping * 100)} % damping`);
    new Figure(box, [{name: 'target', x: j.periods_s, y: j.psa_g}], {title: 'Target PSA',
      xLabel: 'period (s)', yLabel: 'PSA (g)', xLog: true, yLog: true, group: 'period', caption: j.description});
    box.querySelector('table').id = 'target-table-values';
  }

  // The records and pairs one may scale or match: the pairs found (of separate files) and every record.
  function subjectOptions() {
    const options = [];
    state.pairs.forEach((p, k) => {
      const a = state.records[p.first], b = state.records[p.second];
      if (a.channel > 0 || b.channel > 0) return;
      options.push(new Option(`pair: ${recordLabel(a)} + ${recordLabel(b)}`, `p${k}`));
    });
    state.records.forEach((r, k) => options.push(new Option(recordLabel(r), `r${k}`)));
    return options;
  }

  function subject(value) {
    needRecords();
    if (value.startsWith('p')) {
      const p = state.pairs[Number(value.slice(1))];
      const a = state.records[p.first], b = state.records[p.second];
      return {args: [a.file, '--pair', b.file], label: `${a.name} + ${b.name}`, name: a.name, pair: true};
    }
    const r = state.records[Number(value.slice(1)) || 0];
    return {args: recordArgs(r), label: recordLabel(r), name: r.name, pair: false};
  }

  function scaleArgs() {
    needTarget();
    const s = subject($('scale-what').value);
    const args = ['scale', ...s.args, '--target', kTarget, '--periods', field('scale-periods')];
    if (s.pair) args.push('--measure', $('scale-measure').value);
    if ($('scale-method').value === 'period') args.push('--method', 'period', '--period', field('scale-period'));
    const limits = $('scale-limits').value.trim();
    if (limits) args.push('--scale-limits', limits);
    return {args, s};
  }

  async function computeScale() {
    const {args, s} = scaleArgs();
    const out = await tool([...args, '--format', 'json', '--out', '/work/s.json'], ['s.json'], `scaling ${s.label}`);
    // The suite file check reads, in the records' folder.
    const file = `/records/${kSuite}`;
    const csv = (await tool([...args, '--out', file], [file], 'the suite file'))[file];
    keep(kSuite, csv);
    const j = JSON.parse(out['s.json']);
    const r = j.records[0];
    state.suite = {periods: j.period_range_s.join(','), pair: s.pair};
    const box = $('scale-out');
    box.replaceChildren();
    panelDownloads('scale', 'scale', args, args, true);
    resultLine(box, 'scale-factor', r.scale_factor, `Scale factor ${r.scale_factor}` +
      (r.clamped ? ` (clamped; unclamped ${r.unclamped_factor})` : '') +
      `; RMS ln misfit ${r.rms_ln_misfit}; largest |f S / target − 1| ${r.max_ratio_difference} at ` +
      `${r.max_ratio_period_s} s (${s.pair ? r.measure : 'PSA'}, ${j.method}, ${j.period_range_s.map(formatValue).join('–')} s)`);
    // The scaled spectrum drawn: f S, one IEEE product per period, the bits the tool's own are.
    const scaled = r.psa_g.map((v) => r.scale_factor * v);
    new Figure(box, [{name: 'target', x: state.target.periods_s, y: state.target.psa_g},
      {name: `scaled × ${formatValue(r.scale_factor)}`, x: j.periods_s, y: scaled},
      {name: 'as read', x: j.periods_s, y: r.psa_g}],
    {title: `${s.pair ? r.measure.replace('rotd', 'RotD') : 'PSA'} scaled to the target`,
      xLabel: 'period (s)', yLabel: 'PSA (g)', xLog: true, yLog: true, group: 'period',
      caption: `${s.pair ? r.measure.replace('rotd', 'RotD') : 'PSA'} of ${s.label}, as read and scaled, and the target`});
    $('check-out').replaceChildren();
    document.querySelector('.downloads[data-for="check"]').replaceChildren();
  }

  async function computeCheck() {
    needTarget();
    if (!state.suite) throw new Error('Scale a record or pair to the target first.');
    const code = $('check-code').value;
    const args = ['check', kSuite, '--code', code, '--target', kTarget];
    const t1 = $('check-t1').value.trim();
    if (t1) args.push('--t1', t1);
    else if (code === 'asce7') args.push('--periods', state.suite.periods);
    else throw new Error('EN 1998-1 takes its range from T1: give T1.');
    const r = await tool([...args, '--format', 'json', '--out', '/work/c.json'], ['c.json'], 'the code check', true);
    const j = JSON.parse(r.outputs['c.json']);
    const box = $('check-out');
    box.replaceChildren();
    panelDownloads('check', 'check', args, args);
    const verdict = r.stderr.split('\n').find((l) => l.startsWith('structnum: ') && !/: wrote /.test(l));
    resultLine(box, 'check-verdict', j.pass, (verdict || '').replace(/^structnum: /, '') || (j.pass ? 'passes' : 'fails'));
    const x = j.periods.map((p) => p.period_s);
    new Figure(box, [{name: 'target', x, y: j.periods.map((p) => p.target_g)},
      {name: `${formatValue(j.fraction * 100)} % of the target`, x, y: j.periods.map((p) => p.required_g)},
      {name: 'scaled', x, y: j.periods.map((p) => p.mean_g)}],
    {title: `${j.code} check, ${j.period_range_s.map(formatValue).join('–')} s`, xLabel: 'period (s)', yLabel: 'PSA (g)',
      xLog: true, yLog: true, group: 'period', caption: j.rule});
  }

  async function computeMatch() {
    needTarget();
    const s = subject($('match-what').value);
    const args = ['match', ...s.args, '--target', kTarget, '--periods', field('match-periods'), ...processingArgs()];
    const pairOut = s.pair ? ['--pair-out', '/work/m2.csv'] : [];
    const out = await tool([...args, '--format', 'csv', '--out', '/work/m.csv', ...pairOut, '--report', '/work/m.json'],
      ['m.json', 'm.csv', ...(s.pair ? ['m2.csv'] : [])], `matching ${s.label} to the target`);
    const j = JSON.parse(out['m.json']);
    const box = $('match-out');
    box.replaceChildren();
    const at2 = (second) => async () => {
      const r = await tool([...args, '--out', '/work/d.AT2', ...(s.pair ? ['--pair-out', '/work/d2.AT2'] : [])],
        ['d.AT2', ...(s.pair ? ['d2.AT2'] : [])], 'the matched record');
      return r[second ? 'd2.AT2' : 'd.AT2'];
    };
    const items = [['AT2', at2(false), `${s.name}-matched.AT2`, 'text/plain']];
    if (s.pair) items.push(['AT2 of H2', at2(true), `${j.components[1].record}-matched.AT2`, 'text/plain']);
    items.push(['report', async () => (await tool([...args, '--out', '/work/x.AT2', ...(s.pair ? ['--pair-out', '/work/x2.AT2'] : []),
      '--report', '/work/d.json'], ['d.json'], 'the report'))['d.json'], `${s.name}-match.json`, 'application/json']);
    items.push(['SVG', async () => (await tool([...args, '--out', '/work/x.AT2', ...(s.pair ? ['--pair-out', '/work/x2.AT2'] : []),
      '--plot', '/work/d.svg'], ['d.svg'], 'the SVG figure'))['d.svg'], `${s.name}-match.svg`, 'image/svg+xml']);
    panelButtons('match', items);
    resultLine(box, 'match-misfit', j.largest_misfit, `Largest misfit ${j.largest_misfit}, mean ${j.mean_misfit} ` +
      `(limits ${j.limits.largest_misfit} and ${j.limits.mean_misfit}; ${j.stop}; ${j.iterations.length} iterates, the best ${j.best_iteration})`);
    const series = [{name: 'target', x: j.periods_s, y: j.target_psa}];
    if (j.matched_rotd) {
      series.push({name: `RotD${j.rotd_percentile} as read`, x: j.periods_s, y: j.original_rotd},
        {name: `RotD${j.rotd_percentile} matched`, x: j.periods_s, y: j.matched_rotd});
    } else {
      for (const c of j.components) {
        series.push({name: 'as read', x: j.periods_s, y: c.original_psa}, {name: 'matched', x: j.periods_s, y: c.matched_psa});
      }
    }
    new Figure(box, series, {title: 'Spectra as read and matched', xLabel: 'period (s)',
      yLabel: `PSA (${j.unit})`, xLog: true, yLog: true, group: 'period',
      caption: `Spectra of ${s.label} as read and matched, and the target`});
    const iterations = {name: 'largest misfit', x: j.iterations.map((_, k) => k), y: j.iterations.map((i) => i.largest_misfit)};
    new Figure(box, [iterations, {name: 'mean misfit', x: iterations.x, y: j.iterations.map((i) => i.mean_misfit)}],
      {title: 'Misfit |PSA/target − 1| per iterate', xLabel: 'iterate', yLabel: 'misfit', yLog: true, group: 'iterate'});
    box.querySelector('figure:last-child table').id = 'match-iterations';
    for (const [name, csv] of [[j.components[0].record, out['m.csv']], ...(s.pair ? [[j.components[1].record, out['m2.csv']]] : [])]) {
      const {columns} = parseCsv(csv);
      new Figure(box, [{name: 'matched', x: columns[0], y: columns[1]}], {title: 'Matched acceleration',
        xLabel: 'time (s)', yLabel: 'acceleration (g)', group: 'time', caption: `Matched acceleration of ${name}`});
    }
  }

  return {subjectOptions, showTargetFields, keepTargetTable, computeTarget, computeScale, computeCheck,
    computeMatch};
}
