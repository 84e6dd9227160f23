// The propeller cavitation check in JavaScript: the program's own core, compiled to
// WebAssembly, run in a browser or in Node 20. Nothing is written anywhere.
//
//   import { load } from './korventapsilum.mjs';
//   const k = await load();
//   const run = k.check(deckBytes);  // Uint8Array or ArrayBuffer: a KORVENTAPSILUM.TSK's bytes
//   // run.status: 0 or 1; run.stdout, run.stderr: Uint8Array;
//   // run.report: Uint8Array, or null when no report file is created
//   const s = k.sweep({ decks: [{ name: 'a.tsk', bytes: deckBytes }],
//                       vary: ['D=4:5:0.1', 'N=100,120'], fields: 'exact', svg: true });
//   // s.status: 0, 1 or 2; s.csv, s.stderr: Uint8Array; s.svg: Uint8Array, or null without svg
//   k.inputs             // the thirteen inputs in deck order: {name, title, unit, line}
//   k.readDeck(deckBytes) // {values: {Vs: 15, ...}, places: {Vs: {kind, begin, end}, ...}}
//                         // or {error: 6501}
//   k.notes(deckBytes)    // ["note: Ap > Ae: Keller's area is too small ..."], or []
//   k.valueRefusal('D', '2,8') // why the text is no value of D alone, or null when it is
//   k.design(deckBytes, { given: 'N', blades: '3,4', output: 'csv', svg: true })
//                         // {status, stdout, stderr, svg}: what korventapsilum-design gives,
//                         // svg its diagram's bytes (--svg), or null without svg or a design
//   k.diagnose(deckBytes) // {stoppedAt: 'D'}, {faultAt: 'Rt'}, or {} for a run that neither
//                         // stops in the deck nor faults
//   k.results             // [{name: 'Rt', title, unit, takes: 'Pe Vs'}, ...] in report order
//   k.verdict(deckBytes, '0.85') // {within, designPd, largestPd, kellerAeAo, neededAeAo},
//                                // {refused: why} for no design pitch ratio, or null when
//                                // the run ends in an error
//
// A deck's bytes are a Uint8Array or an ArrayBuffer, names and texts are strings and svg is a
// boolean; anything else throws a TypeError. Memory the module cannot get throws an Error
// ("korventapsilum: out of memory"), and so does a call stopped inside the core, after which
// the core is started anew. A sweep holds at most 1,000,000 rows (status 2 beyond).
//
// check gives what a whole run of korventapsilum gives in a directory holding only that deck,
// answered with an empty line at the closing prompt. sweep gives what korventapsilum-sweep gives
// with the same decks (named as given, at least one) and --vary texts, writing the table to
// standard output and the chart to a file. readDeck reads the values as the program
// does; line is the deck's value line (0 to 7) that holds the input. A value's place says where
// its text stands in the deck's bytes (begin up to end) when its kind is 'own', so that it can
// be changed there alone; 'repeated' is a value given by a repeat count (2*0.2) and 'none' one
// the deck leaves out (a null value, or after a slash), neither of which has a text of its own.
// notes gives the notes korventapsilum-sweep writes for the deck without --vary, without the
// "korventapsilum-sweep: DECK: " in front of each: none when the deck cannot be read. verdict
// holds the design pitch ratio to the largest admissible P/D as the check stores it (single
// precision, not the four places the report prints) and gives the Ae/Ao Burrill's limit needs
// at it.

const wasmUrl = new URL('./korventapsilum.wasm', import.meta.url);

async function wasmBytes() {
  // Node reads the file beside the module; a browser fetches it (a page opened from the file
  // system cannot, and is given the bytes instead: load({ wasm })).
  if (wasmUrl.protocol === 'file:' && typeof process !== 'undefined' && process.versions?.node) {
    const { readFile } = await import('node:fs/promises');
    return readFile(wasmUrl);
  }
  const response = await fetch(wasmUrl);
  if (!response.ok) {
    throw new Error(`cannot load ${wasmUrl}: ${response.status}`);
  }
  return new Uint8Array(await response.arrayBuffer());
}

// A deck's bytes as the module takes them: a Uint8Array, or an ArrayBuffer read as one. Anything
// else (a text, an array of numbers, another view, nothing) is refused: read as bytes it would
// be a different deck, or none, and the run would report on that.
function bytesOf(value, what) {
  if (value instanceof Uint8Array) {
    return value;
  }
  if (value instanceof ArrayBuffer) {
    return new Uint8Array(value);
  }
  throw new TypeError(`${what} must be a Uint8Array or an ArrayBuffer of its bytes`);
}

// options.wasm: the module's bytes, when they are at hand (the single-file page holds them);
// otherwise they are read from korventapsilum.wasm beside this module.
export async function load(options = {}) {
  let memory = null;
  // The core's C library writes only when the core stops on a broken promise of its own or on
  // memory that ran out (and then traps): its words are kept for the error that reports it.
  let coreWords = '';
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
      coreWords += parts.map((p) => new TextDecoder().decode(p)).join('');
      return 0;
    },
    fd_close() {
      return 0;
    },
    fd_seek() {
      return 70; // ESPIPE: nothing here can seek
    },
    // The sweep's progress line asks the time (and shows nothing here).
    clock_time_get(id, precision, time) {
      const nanoseconds = BigInt(Math.round(performance.now() * 1e6));
      new DataView(memory.buffer).setBigUint64(time, nanoseconds, true);
      return 0;
    },
  };
  // The module is compiled once. A trap (memory that ran out inside the core, a broken promise
  // of its own) cannot unwind the core's stack or give back its memory, and WebAssembly memory
  // never shrinks: after one the instance is thrown away and a fresh one made from the same
  // compiled module, so that the next call starts as the first did.
  const compiled = await WebAssembly.compile(options.wasm ?? await wasmBytes());
  const imports = { wasi_snapshot_preview1: system };
  let core = null;
  let renewals = 0;
  function start(instance) {
    core = instance.exports;
    memory = core.memory;
    core._initialize();
  }
  start(await WebAssembly.instantiate(compiled, imports));

  // Runs a call of the core; a trap inside it renews the instance and is reported as the
  // module's own error.
  function guarded(name, call) {
    return (...args) => {
      coreWords = '';
      try {
        return call(...args);
      } catch (e) {
        if (!(e instanceof WebAssembly.RuntimeError)) {
          throw e;
        }
        start(new WebAssembly.Instance(compiled, imports));
        renewals += 1;
        const words = coreWords.replace(/\s+/g, ' ').trim();
        throw new Error(`korventapsilum: ${name} stopped inside the core (${words || e.message});` +
          ' the core has been started anew');
      }
    };
  }

  // Addresses and lengths in the module's memory are unsigned 32-bit numbers: WebAssembly
  // gives them to JavaScript as signed ones, negative from 2 GiB on.
  const address = (value) => value >>> 0;
  const bytesAt = (at, length) => new Uint8Array(memory.buffer, address(at), length).slice();

  function check(deckBytes) {
    const deck = bytesOf(deckBytes, 'check: the deck');
    return callCore(core.korv_check, core.korv_check_free, deck, ['stdout', 'stderr', 'report']);
  }

  // Runs one of the core's calls over the bytes and reads its result: the status, then a
  // (pointer, length) pair for each output named, in order, each field 32 bits; the last
  // output is null when its pointer is null (no report file, no chart asked for).
  function callCore(call, freeResult, bytes, outputs) {
    const at = copyIn(bytes);
    const result = address(call(at, bytes.length));
    core.korv_free(at);
    if (result === 0) {
      throw new Error('korventapsilum: out of memory');
    }
    const view = new DataView(memory.buffer);
    const field = (i) => view.getUint32(result + 4 * i, true);
    const run = { status: view.getInt32(result, true) };
    outputs.forEach((name, i) => {
      const at = field(1 + 2 * i);
      run[name] = i === outputs.length - 1 && at === 0 ? null : bytesAt(at, field(2 + 2 * i));
    });
    freeResult(result);
    return run;
  }

  function copyIn(bytes) {
    const at = address(core.korv_alloc(bytes.length));
    if (at === 0) {
      throw new Error('korventapsilum: out of memory');
    }
    new Uint8Array(memory.buffer, at, bytes.length).set(bytes);
    return at;
  }

  // The zero-terminated text the core handed over at `at`, which is then freed.
  function takeText(at) {
    if (at === 0) {
      throw new Error('korventapsilum: out of memory');
    }
    const end = new Uint8Array(memory.buffer).indexOf(0, at);
    const text = new TextDecoder().decode(bytesAt(at, end - at));
    core.korv_free(at);
    return text;
  }

  const inputs = JSON.parse(takeText(address(core.korv_inputs_json())));
  const results = JSON.parse(takeText(address(core.korv_results_json())));

  function diagnose(deckBytes) {
    const deck = bytesOf(deckBytes, 'diagnose: the deck');
    const at = copyIn(deck);
    const jsonAt = address(core.korv_diagnose(at, deck.length));
    core.korv_free(at);
    return JSON.parse(takeText(jsonAt));
  }

  function readDeck(deckBytes) {
    const deck = bytesOf(deckBytes, 'readDeck: the deck');
    const at = copyIn(deck);
    const valuesAt = address(core.korv_alloc(8 * 4 * inputs.length));
    if (valuesAt === 0) {
      core.korv_free(at);
      throw new Error('korventapsilum: out of memory');
    }
    const error = core.korv_read_deck(at, deck.length, valuesAt);
    const view = new DataView(memory.buffer);
    const values = {};
    const places = {};
    const kinds = ['none', 'own', 'repeated'];
    inputs.forEach((input, i) => {
      values[input.name] = view.getFloat64(valuesAt + 8 * i, true);
      const place = valuesAt + 8 * (inputs.length + 3 * i);
      places[input.name] = {
        kind: kinds[view.getFloat64(place, true)],
        begin: view.getFloat64(place + 8, true),
        end: view.getFloat64(place + 16, true),
      };
    });
    core.korv_free(valuesAt);
    core.korv_free(at);
    return error === 0 ? { values, places } : { error };
  }

  // The request as korv_sweep reads it: each text as its 32-bit little-endian length and its
  // bytes; counts as 32-bit numbers.
  // A request to the core: counts as 32-bit little-endian numbers, texts and bytes each after
  // its length, an option not given as a count of 0 and a given one as 1 and its text.
  class RequestWriter {
    constructor() {
      this.parts = [];
      this.encoder = new TextEncoder();
    }
    count(n) {
      const b = new Uint8Array(4);
      new DataView(b.buffer).setUint32(0, n, true);
      this.parts.push(b);
    }
    bytes(b) {
      this.count(b.length);
      this.parts.push(b);
    }
    text(value) {
      this.bytes(this.encoder.encode(value));
    }
    optional(value) {
      this.count(value === undefined ? 0 : 1);
      if (value !== undefined) this.text(value);
    }
    whole() {
      const all = new Uint8Array(this.parts.reduce((n, p) => n + p.length, 0));
      let at = 0;
      for (const p of this.parts) {
        all.set(p, at);
        at += p.length;
      }
      return all;
    }
  }

  function packSweep(options) {
    if (typeof options !== 'object' || options === null) {
      throw new TypeError('sweep: the options must be an object {decks, vary, fields, svg, solve,'
        + ' for, scan}');
    }
    const { decks, vary = [], fields = 'exact', svg = false, solve, scan } = options;
    const conditions = options.for ?? [];
    if (solve !== undefined && typeof solve !== 'string') {
      throw new TypeError("sweep: solve must be a text such as 'D=3:8'");
    }
    if (scan !== undefined && typeof scan !== 'string') {
      throw new TypeError("sweep: scan must be a text such as '1000'");
    }
    if (!Array.isArray(conditions) || !conditions.every((c) => typeof c === 'string')) {
      throw new TypeError("sweep: for must be a list of texts such as 'PD>=0.9'");
    }
    if (!Array.isArray(decks) || decks.length === 0) {
      throw new TypeError('sweep: decks must be a list of at least one {name, bytes}');
    }
    if (!Array.isArray(vary) || !vary.every((v) => typeof v === 'string')) {
      throw new TypeError('sweep: vary must be a list of texts');
    }
    if (typeof fields !== 'string') {
      throw new TypeError("sweep: fields must be a text, 'exact' or 'report'");
    }
    if (typeof svg !== 'boolean') {
      throw new TypeError('sweep: svg must be true or false');
    }
    const deckBytes = decks.map((deck, i) => {
      if (typeof deck !== 'object' || deck === null || typeof deck.name !== 'string') {
        throw new TypeError(`sweep: deck ${i + 1} must be {name, bytes} with its name a text`);
      }
      return bytesOf(deck.bytes, `sweep: the bytes of deck ${i + 1}`);
    });
    const r = new RequestWriter();
    r.text(fields);
    r.text(svg ? '1' : '0');
    r.count(vary.length);
    vary.forEach((v) => r.text(v));
    r.count(decks.length);
    decks.forEach((deck, i) => {
      r.text(deck.name);
      r.bytes(deckBytes[i]);
    });
    r.optional(solve);
    r.count(conditions.length);
    conditions.forEach((c) => r.text(c));
    r.optional(scan);
    return r.whole();
  }

  function sweep(options) {
    const request = packSweep(options);
    return callCore(core.korv_sweep, core.korv_sweep_free, request, ['csv', 'stderr', 'svg']);
  }

  function notes(deckBytes) {
    const deck = bytesOf(deckBytes, 'notes: the deck');
    const at = copyIn(deck);
    const textAt = address(core.korv_notes(at, deck.length));
    core.korv_free(at);
    return takeText(textAt).split('\n').filter((line) => line.length > 0);
  }

  // Why text cannot stand alone as the named input's value in a deck, or null when it can.
  // korventapsilum-design on the deck: options as its command line takes them, each a text
  // (given, area, blades, viscosity, nRange, dRange, etaR), reynolds a boolean (default true),
  // output 'report', 'csv' or 'candidates', svg true for the diagram; name the deck's name in
  // messages and the table.
  function design(deckBytes, options = {}) {
    const deck = bytesOf(deckBytes, 'design: the deck');
    if (typeof options !== 'object' || options === null) {
      throw new TypeError('design: the options must be an object');
    }
    const { name = 'KORVENTAPSILUM.TSK', reynolds = true, output = 'report', svg = false } = options;
    const texts = ['given', 'area', 'blades', 'viscosity', 'nRange', 'dRange', 'etaR'];
    for (const key of texts) {
      if (options[key] !== undefined && typeof options[key] !== 'string') {
        throw new TypeError(`design: ${key} must be a text, as the command line takes it`);
      }
    }
    if (typeof name !== 'string') throw new TypeError('design: name must be a text');
    if (typeof reynolds !== 'boolean') throw new TypeError('design: reynolds must be true or false');
    if (typeof svg !== 'boolean') throw new TypeError('design: svg must be true or false');
    if (!['report', 'csv', 'candidates'].includes(output)) {
      throw new TypeError("design: output must be 'report', 'csv' or 'candidates'");
    }
    const r = new RequestWriter();
    r.text(name);
    for (const key of texts) r.optional(options[key]);
    r.text(reynolds ? '0' : '1');
    r.text(output === 'csv' ? '1' : '0');
    r.text(output === 'candidates' ? '1' : '0');
    r.text(svg ? '1' : '0');
    const request = r.whole();
    const deckAt = copyIn(deck);
    let requestAt = 0;
    try {
      requestAt = copyIn(request);
    } catch (error) {
      core.korv_free(deckAt);
      throw error;
    }
    const result = address(core.korv_design(deckAt, deck.length, requestAt, request.length));
    core.korv_free(requestAt);
    core.korv_free(deckAt);
    if (result === 0) {
      throw new Error('korventapsilum: out of memory');
    }
    const view = new DataView(memory.buffer);
    const field = (i) => view.getUint32(result + 4 * i, true);
    const run = { status: view.getInt32(result, true), stdout: bytesAt(field(1), field(2)),
      stderr: bytesAt(field(3), field(4)), svg: field(5) === 0 ? null : bytesAt(field(5), field(6)) };
    core.korv_check_free(result);
    return run;
  }

  function verdict(deckBytes, pdText) {
    const deck = bytesOf(deckBytes, 'verdict: the deck');
    if (typeof pdText !== 'string') {
      throw new TypeError('verdict: the design pitch ratio must be a text');
    }
    const pd = new TextEncoder().encode(pdText);
    const at = copyIn(deck);
    const pdAt = copyIn(pd);
    const jsonAt = address(core.korv_verdict(at, deck.length, pdAt, pd.length));
    core.korv_free(pdAt);
    core.korv_free(at);
    const answer = JSON.parse(takeText(jsonAt));
    return 'verdict' in answer ? null : answer;
  }

  function valueRefusal(name, text) {
    const index = inputs.findIndex((input) => input.name === name);
    if (index < 0 || typeof text !== 'string') {
      throw new TypeError('valueRefusal: an input\'s name and a text');
    }
    const bytes = new TextEncoder().encode(text);
    const at = copyIn(bytes);
    const whyAt = address(core.korv_value_refusal(index, at, bytes.length));
    core.korv_free(at);
    const why = takeText(whyAt);
    return why === '' ? null : why;
  }

  // For tests: the module's memory in bytes, an address on its stack as a call finds it, and
  // how many times a trap made the core anew.
  function state() {
    return { memoryBytes: memory.buffer.byteLength, stackMark: address(core.korv_stack_mark()),
      renewals };
  }

  return {
    check: guarded('check', check),
    sweep: guarded('sweep', sweep),
    inputs,
    results,
    readDeck: guarded('readDeck', readDeck),
    verdict: guarded('verdict', verdict),
    design: guarded('design', design),
    diagnose: guarded('diagnose', diagnose),
    notes: guarded('notes', notes),
    valueRefusal: guarded('valueRefusal', valueRefusal),
    state,
  };
}
