// Runs a WebAssembly program built for wasm32-wasi under Node's WASI, as a native program runs:
// its arguments, the environment left empty, standard input, output and error, the file system
// from the root, and its exit status. Give it absolute file names: WASI has no current
// directory of the process, and the program's starts at the root.
//   node tools/wasm/run.mjs PROGRAM.wasm [ARGUMENT...]
import { readFile } from 'node:fs/promises';
import { WASI } from 'node:wasi';

const [program, ...args] = process.argv.slice(2);
const wasi = new WASI({
  version: 'preview1',
  args: [program, ...args],
  env: {},
  preopens: { '/': '/' },
  returnOnExit: true,
});
const module = await WebAssembly.compile(await readFile(program));
const instance = await WebAssembly.instantiate(module, wasi.getImportObject());
process.exitCode = wasi.start(instance);
