// The page's worker: one instance of the structnum module, the tool's commands run on the records
// the page gives it, written to the module's in-memory file system under /records. Messages:
//   {id, type: 'put', name, bytes}      a record file (the bytes are moved here, not copied)
//   {id, type: 'remove', name}
//   {id, type: 'run', args, outputs}    the tool run with args in /records; the files it wrote
//                                       (outputs, relative to /work, or absolute paths such as
//                                       a target kept in /records for the commands after it) are
//                                       read back as text
//   {id, type: 'speed', runs}           the medians of the speed case
// Answers {id, ok, ...}; progress lines of the tool come as {type: 'progress', text}. A failure of
// the module itself (out of memory, a trap) answers {id, ok: false, fatal: true}: the page then
// starts a new worker.

// A WebAssembly module of one function with one v128 instruction: it validates only where the
// browser has 128-bit SIMD.
const kSimdProbe = new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3, 2, 1,
  0, 10, 10, 1, 8, 0, 65, 0, 253, 15, 253, 98, 11]);

let module = null;
let stdout = [];
let stderr = [];
let current = null;

function post(message) {
  self.postMessage(message);
}

function onError(line) {
  // The tool's progress line ends its updates with an erase to the end of the line.
  const text = line.replace(/\x1b\[K/g, '').replace(/\r/g, '');
  if (/records? done|pairs? done/.test(text) && current !== null) {
    post({type: 'progress', id: current, text: text.trim()});
  }
  stderr.push(text);
}

async function start() {
  // ?module=plain (the page's own address passes it on) asks for the module without SIMD.
  const simd = WebAssembly.validate(kSimdProbe) &&
    new URLSearchParams(self.location.search).get('module') !== 'plain';
  const name = simd ? './structnum-simd.mjs' : './structnum-plain.mjs';
  const {default: create} = await import(name);
  module = await create({print: (line) => stdout.push(line), printErr: onError});
  module.FS.mkdir('/records');
  module.FS.mkdir('/work');
  module.FS.chdir('/records');
  const version = module.UTF8ToString(module._structnum_version());
  post({type: 'ready', version, simd: module._structnum_simd128() === 1});
}

function run(args) {
  const words = ['structnum', ...args];
  const sizes = words.map((w) => module.lengthBytesUTF8(w) + 1);
  const total = sizes.reduce((a, b) => a + b, 0);
  const buffer = module._malloc(total);
  let at = buffer;
  words.forEach((w, k) => {
    module.stringToUTF8(w, at, sizes[k]);
    at += sizes[k];
  });
  try {
    return module._structnum_run(words.length, buffer);
  } finally {
    module._free(buffer);
  }
}

function clearWork() {
  for (const name of module.FS.readdir('/work')) {
    if (name !== '.' && name !== '..') module.FS.unlink('/work/' + name);
  }
}

function handle(m) {
  if (m.type === 'put') {
    module.FS.writeFile('/records/' + m.name, new Uint8Array(m.bytes));
    return {};
  }
  if (m.type === 'remove') {
    module.FS.unlink('/records/' + m.name);
    return {};
  }
  if (m.type === 'speed') {
    return {speed: JSON.parse(module.UTF8ToString(module._structnum_speed(m.runs)))};
  }
  stdout = [];
  stderr = [];
  clearWork();
  const code = run(m.args);
  const outputs = {};
  if (code === 0) {
    for (const name of m.outputs || []) {
      const path = name.startsWith('/') ? name : '/work/' + name;
      outputs[name] = module.FS.readFile(path, {encoding: 'utf8'});
    }
  }
  const message = stderr.filter((l) => l.startsWith('structnum: ') && !/: wrote /.test(l));
  return {code, outputs, stdout: stdout.join('\n'), stderr: stderr.join('\n'),
    message: message.join('\n')};
}

let queue = Promise.resolve();
const ready = start().catch((e) => post({type: 'failed', text: String(e && e.message || e)}));

self.onmessage = (event) => {
  const m = event.data;
  queue = queue.then(() => ready).then(() => {
    current = m.id;
    try {
      post({id: m.id, ok: true, ...handle(m)});
    } catch (e) {
      post({id: m.id, ok: false, fatal: true, text: String(e && e.message || e)});
    } finally {
      current = null;
    }
  });
};
