// The propeller cavitation check in JavaScript: the program's own core, compiled to
// WebAssembly, run in a browser or in Node 20. Nothing is written anywhere.
//
//   import { load } from './korventapsilum.mjs';
//   const k = await load();
//   const run = k.check(deckBytes);  // Uint8Array: the bytes of a KORVENTAPSILUM.TSK
//   // run.status: 0 or 1; run.stdout, run.stderr: Uint8Array;
//   // run.report: Uint8Array, or null when no report file is created
//   k.inputs             // the thirteen inputs in deck order: {name, title, unit, line}
//   k.readDeck(deckBytes) // {values: {Vs: 15, ...}} or {error: 6501}
//
// check gives what a whole run of korventapsilum gives in a directory holding only that deck,
// answered with an empty line at the closing prompt. readDeck reads the values as the program
// does; line is the deck's value line (0 to 7) that holds the input.

const wasmUrl = new URL('./korventapsilum.wasm', import.meta.url);

async function wasmBytes() {
  if (wasmUrl.protocol === 'file:') {
    const { readFile } = await import('node:fs/promises');
    return readFile(wasmUrl);
  }
  const response = await fetch(wasmUrl);
  if (!response.ok) {
    throw new Error(`cannot load ${wasmUrl}: ${response.status}`);
  }
  return new Uint8Array(await response.arrayBuffer());
}

export async function load() {
  let memory = null;
  // The core's C library writes only when the core stops on a broken promise of its own (and
  // then traps); what it writes goes to the console's error log.
  const system = {
    fd_write(fd, iovs, count, written) {
      const view = new DataView(memory.buffer);
      const parts = [];
      let total = 0;
      for (let i = 0; i < count; ++i) {
        const at = view.getUint32(iovs + 8 * i, true);
        const length = view.getUint32(iovs + 8 * i + 4, true);
        parts.push(new Uint8Array(memory.buffer, at, length).slice());
        total += length;
      }
      view.setUint32(written, total, true);
      const text = parts.map((p) => new TextDecoder().decode(p)).join('');
      if (text.length > 0) {
        console.error(text);
      }
      return 0;
    },
    fd_close() {
      return 0;
    },
    fd_seek() {
      return 70; // ESPIPE: nothing here can seek
    },
  };
  const { instance } = await WebAssembly.instantiate(await wasmBytes(), {
    wasi_snapshot_preview1: system,
  });
  const core = instance.exports;
  memory = core.memory;
  core._initialize();

  const bytesAt = (at, length) => new Uint8Array(memory.buffer, at >>> 0, length).slice();

  function check(deckBytes) {
    const deck = deckBytes instanceof Uint8Array ? deckBytes : new Uint8Array(deckBytes);
    const at = copyIn(deck);
    const result = core.korv_check(at, deck.length);
    core.korv_free(at);
    if (result === 0) {
      throw new Error('korventapsilum: out of memory');
    }
    // The result's fields: status, then (pointer, length) for standard output, standard error
    // and the report file, each 32 bits.
    const view = new DataView(memory.buffer);
    const field = (i) => view.getInt32(result + 4 * i, true);
    const run = {
      status: field(0),
      stdout: bytesAt(field(1), field(2)),
      stderr: bytesAt(field(3), field(4)),
      report: field(6) < 0 ? null : bytesAt(field(5), field(6)),
    };
    core.korv_check_free(result);
    return run;
  }

  function copyIn(bytes) {
    const at = core.korv_alloc(bytes.length);
    if (at === 0) {
      throw new Error('korventapsilum: out of memory');
    }
    new Uint8Array(memory.buffer, at, bytes.length).set(bytes);
    return at;
  }

  const inputsAt = core.korv_inputs_json();
  const inputsEnd = new Uint8Array(memory.buffer).indexOf(0, inputsAt);
  const inputs = JSON.parse(new TextDecoder().decode(bytesAt(inputsAt, inputsEnd - inputsAt)));
  core.korv_free(inputsAt);

  function readDeck(deckBytes) {
    const deck = deckBytes instanceof Uint8Array ? deckBytes : new Uint8Array(deckBytes);
    const at = copyIn(deck);
    const valuesAt = core.korv_alloc(8 * inputs.length);
    const error = core.korv_read_deck(at, deck.length, valuesAt);
    const view = new DataView(memory.buffer);
    const values = {};
    inputs.forEach((input, i) => {
      values[input.name] = view.getFloat64(valuesAt + 8 * i, true);
    });
    core.korv_free(valuesAt);
    core.korv_free(at);
    return error === 0 ? { values } : { error };
  }

  return { check, inputs, readDeck };
}
