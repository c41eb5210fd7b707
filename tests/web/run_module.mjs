// Runs one command of the tool in a web module under Node, as the page's worker does: the record
// files written to the module's /records, the command run there with its output in /work, and
// that file printed. Exits with the tool's code.
//   node --no-experimental-fetch run_module.mjs MODULE.mjs OUTPUT RECORD... -- ARGS...
import {readFileSync} from 'node:fs';
import {createRequire} from 'node:module';
import {basename, dirname, resolve} from 'node:path';
import {pathToFileURL} from 'node:url';

const argv = process.argv.slice(2);
const split = argv.indexOf('--');
const [modulePath, output, ...records] = argv.slice(0, split);
const args = argv.slice(split + 1);
// Emscripten 3.1.6's ES module reaches Node's modules as a CommonJS script would; its .wasm is
// given it (it would look for it by a file: address as a path).
globalThis.require = createRequire(import.meta.url);
globalThis.__dirname = dirname(resolve(modulePath));
const {default: create} = await import(pathToFileURL(modulePath).href);
const module = await create({
  wasmBinary: readFileSync(modulePath.replace(/\.mjs$/, '.wasm')),
  print: () => {},
  printErr: (line) => process.stderr.write(line + '\n'),
});
module.FS.mkdir('/records');
module.FS.mkdir('/work');
module.FS.chdir('/records');
for (const record of records) {
  module.FS.writeFile('/records/' + basename(record), readFileSync(record));
}
const words = ['structnum', ...args, '--out', '/work/' + output];
const sizes = words.map((w) => module.lengthBytesUTF8(w) + 1);
const buffer = module._malloc(sizes.reduce((a, b) => a + b, 0));
let at = buffer;
words.forEach((w, k) => {
  module.stringToUTF8(w, at, sizes[k]);
  at += sizes[k];
});
const code = module._structnum_run(words.length, buffer);
if (code === 0) process.stdout.write(module.FS.readFile('/work/' + output, {encoding: 'utf8'}));
process.exitCode = code;
