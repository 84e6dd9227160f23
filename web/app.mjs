// The page: the deck in a text area and in a form of the thirteen inputs, the report computed
// by the WebAssembly core after every edit, and the downloads.
import { load } from './korventapsilum.mjs';
import { setUpSweep } from './sweep_form.mjs';

// The single-file page carries the module and the example deck within it, in base64; the
// served page fetches them beside it.
function embedded(id) {
  const element = document.getElementById(id);
  if (!element) return null;
  const text = atob(element.textContent.trim());
  return Uint8Array.from(text, (c) => c.charCodeAt(0));
}
const k = await load({ wasm: embedded('korv-wasm') ?? undefined });
document.getElementById('not-started')?.remove(); // the page's program runs
const deckText = document.getElementById('deck-text');
const fields = document.getElementById('inputs');
const report = document.getElementById('report');
const status = document.getElementById('status');
const notes = document.getElementById('notes');
const downloadReport = document.getElementById('download-report');
const deckView = document.getElementById('deck-view');
const formNote = document.getElementById('form-note');

// The deck is its bytes, as the file held them, with the edits applied: what is computed, shown
// and downloaded. The text box shows them as text when it can give them back unchanged.
let deck = new Uint8Array();
let view = null; // how the text box shows the deck: {decode, encode, lineEnd}, or null
let lastRun = null;
let sweep = null;
let followDesign = null; // the design part's recompute, once it is set up

const utf8 = {
  name: 'UTF-8',
  decode: (bytes) => new TextDecoder('utf-8', { fatal: true, ignoreBOM: true }).decode(bytes),
  encode: (text) => new TextEncoder().encode(text),
};
// ISO-8859-9 (Turkish), as browsers read it: one character for each byte, so that every byte
// of a deck that is not UTF-8 can be shown and given back.
const latin5Decoder = new TextDecoder('windows-1254');
const latin5Bytes = new Map();
for (let byte = 255; byte >= 0; --byte) {
  latin5Bytes.set(latin5Decoder.decode(new Uint8Array([byte])), byte);
}
const latin5 = {
  name: 'ISO-8859-9',
  decode: (bytes) => latin5Decoder.decode(bytes),
  encode: (text) => {
    const out = new Uint8Array(text.length);
    let i = 0;
    for (const char of text) {
      const byte = latin5Bytes.get(char);
      if (byte === undefined) return null; // no byte of this deck's encoding for it
      out[i++] = byte;
    }
    return out.subarray(0, i);
  },
};

function sameBytes(a, b) {
  if (a === null || a.length !== b.length) return false;
  for (let i = 0; i < a.length; ++i) if (a[i] !== b[i]) return false;
  return true;
}

// A deck's bytes as text: UTF-8 where they are UTF-8, else ISO-8859-9.
function decodeDeck(bytes) {
  try {
    return { text: utf8.decode(bytes), encoding: utf8 };
  } catch {
    return { text: latin5.decode(bytes), encoding: latin5 };
  }
}

// Shows the deck in the text box. A text box holds its line ends as line feeds and turns a lone
// carriage return into one, so the deck is editable there only when its text, written back with
// its own line ends, gives its bytes unchanged; else the text box shows it read-only (a lone
// carriage return as the symbol ␍) and says why.
function showDeck() {
  const { text, encoding } = decodeDeck(deck);
  const lineEnd = deck.includes(13) ? '\r\n' : '\n';
  const lines = text.replace(/\r\n/g, '\n');
  const back = lines.includes('\r') ? null : encoding.encode(lines.replace(/\n/g, lineEnd));
  view = sameBytes(back, deck) ? { ...encoding, lineEnd } : null;
  deckText.value = view ? lines : lines.replace(/\r/g, '\u240d');
  deckText.readOnly = view === null;
  document.getElementById('deck-print').textContent = deckText.value; // the deck as printed
  deckText.setAttribute('aria-invalid', 'false');
  showViewNote();
}

// What the text box's note says of how it shows the deck: nothing for an editable UTF-8 deck.
function showViewNote() {
  if (view) {
    deckView.textContent = view.name === utf8.name ? ''
      : 'The deck is not UTF-8: its bytes are shown as ISO-8859-9 (Turkish) and kept as they are.';
  } else {
    deckView.textContent = 'The text box cannot show this deck\'s bytes as they are (a carriage'
      + ' return alone, line ends of two kinds, or bytes of no text encoding), so it is read-only:'
      + ' the deck computed and downloaded is the file\'s bytes. Change values in the form.';
  }
  deckView.hidden = deckView.textContent === '';
  deckView.classList.add('advice');
}

// The shortest decimal text that reads back to the same single-precision value.
function shortest(value, whole) {
  if (whole) return String(value);
  for (let places = 1; places <= 9; ++places) {
    const number = Number(value.toPrecision(places));
    if (Math.fround(number) === Math.fround(value)) {
      return String(number).replace('e', 'E');  // plain digits where JavaScript writes them so
    }
  }
  return String(value).replace('e', 'E');
}

const inputFields = new Map();
for (const input of k.inputs) {
  const row = document.createElement('div');
  row.className = 'input-row';
  const label = document.createElement('label');
  label.htmlFor = `in-${input.name}`;
  label.textContent = `${input.name}: ${input.title}${input.unit ? ` (${input.unit})` : ''}`;
  const field = document.createElement('input');
  field.id = `in-${input.name}`;
  field.type = 'text';
  field.inputMode = input.name === 'Z' ? 'numeric' : 'decimal';
  field.autocomplete = 'off';
  field.spellcheck = false;
  // Why the field's text is refused, beside it; read with the field by a screen reader.
  const why = document.createElement('p');
  why.id = `in-${input.name}-why`;
  why.className = 'field-why';
  why.hidden = true;
  field.setAttribute('aria-describedby', why.id);
  // The input's usual values, from the core's table of inputs.
  let hint = null;
  if (input.typical) {
    hint = document.createElement('p');
    hint.id = `in-${input.name}-typical`;
    hint.className = 'typical';
    hint.textContent = `Typical: ${input.typical}`;
    field.setAttribute('aria-describedby', `${why.id} ${hint.id}`);
  }
  field.addEventListener('input', () => {
    const refusal = k.valueRefusal(input.name, field.value);
    field.setAttribute('aria-invalid', refusal === null ? 'false' : 'true');
    why.textContent = refusal === null ? '' : `${input.name} is not changed: ${refusal}.`;
    why.classList.remove('advice');
    why.hidden = refusal === null;
    // A field that holds no single value leaves the deck as it is.
    if (refusal === null) writeValue(input.name, field.value.trim());
  });
  row.append(label, field, why);
  if (hint) row.append(hint);
  fields.append(row);
  inputFields.set(input.name, field);
}

// Writes one value in the place of its text in the deck's bytes; the rest of the deck stays
// byte for byte as it was.
function writeValue(name, text) {
  const place = places?.[name];
  if (place?.kind !== 'own') return;
  const value = new TextEncoder().encode(text);
  const edited = new Uint8Array(deck.length - (place.end - place.begin) + value.length);
  edited.set(deck.subarray(0, place.begin), 0);
  edited.set(value, place.begin);
  edited.set(deck.subarray(place.end), place.begin + value.length);
  deck = edited;
  showDeck();
  compute();
  formFromDeck();
}

let places = null; // where each value's text stands in the deck, as the core read it

// Why a value cannot be changed in the form, for each kind of place that has no text of its own.
const fixedWhy = {
  repeated: 'given by a repeat count (such as 2*0.2) together with other values: change it in the deck',
  none: 'not given in the deck (a null value, or after a slash), so it keeps 0: give it in the deck',
};

// Shows in the form the values the deck holds, except in a field being typed in. A deck that
// cannot be read leaves the form empty; a value without a text of its own is read-only.
function formFromDeck() {
  const read = k.readDeck(deck);
  places = read.places ?? null;
  const diagnosis = lastRun && lastRun.status !== 0 ? k.diagnose(deck) : {};
  const stoppedAt = read.values ? null : diagnosis.stoppedAt ?? null;
  formNote.textContent = read.values ? ''
    : `The deck cannot be read${stoppedAt ? ` at ${stoppedAt}` : ' (it ends in its heading lines)'}`
      + ` (${errorWords()}), so the form shows no values: correct the deck in the text box or`
      + ' open another.';
  formNote.hidden = formNote.textContent === '';
  for (const input of k.inputs) {
    const field = inputFields.get(input.name);
    const why = document.getElementById(`in-${input.name}-why`);
    const kind = places?.[input.name].kind ?? 'none';
    if (!read.values) {
      field.value = '';
      field.readOnly = true;
      // The value at which the reading stopped is named and marked; the others are empty.
      const here = input.name === stoppedAt;
      field.setAttribute('aria-invalid', here ? 'true' : 'false');
      why.textContent = here ? `The deck cannot be read at ${input.name}: ${errorWords()}.` : '';
      why.classList.remove('advice');
      why.hidden = !here;
      continue;
    }
    if (field !== document.activeElement) {
      field.value = shortest(read.values[input.name], input.name === 'Z');
    }
    field.readOnly = kind !== 'own';
    const fault = faultNote(input.name, diagnosis.faultAt);
    if (fault && field.getAttribute('aria-invalid') !== 'true') {
      why.textContent = fault;
      why.classList.remove('advice');
      why.hidden = false;
    } else if (kind !== 'own') {
      field.setAttribute('aria-invalid', 'false');
      why.textContent = `${input.name} is read-only here: ${fixedWhy[kind]}.`;
      why.classList.add('advice');
      why.hidden = false;
    } else if (field.getAttribute('aria-invalid') !== 'true') {
      why.hidden = true;
      why.classList.remove('advice');
    }
  }
}

// The run's error as one line of words ("run-time error M6103: MATH - floating-point error:
// divide by zero"), from what it writes on standard error.
function errorWords() {
  if (!lastRun || lastRun.status === 0) return '';
  return text(lastRun.stderr).split('\n').map((line) => line.trim()).filter((line) => line !== '')
    .join(' ');
}

// Beside each input the faulted line's formula takes: which line faulted, and with what.
function faultNote(name, at) {
  const line = k.results.find((r) => r.name === at);
  if (!line || !line.takes.split(' ').includes(name)) return null;
  return `The calculation stops at ${line.name} (${line.title}), whose formula takes`
    + ` ${line.takes.split(' ').join(', ')}: ${errorWords()}. Check ${name}.`;
}

// A report's bytes as the page shows them: as the deck's own text is read.
function text(bytes) {
  return decodeDeck(bytes).text.replace(/\r\n/g, '\n');
}

const designPd = document.getElementById('design-pd');
const designPdWhy = document.getElementById('design-pd-why');
const verdictBox = document.getElementById('verdict');

// The verdict on the design pitch ratio, above the report: in words, with a mark and a colour
// that only repeat them; none while the field is empty, and none for a run that ends in an error.
function showVerdict() {
  const text = designPd.value.trim();
  const answer = text === '' ? null : k.verdict(deck, text);
  const refused = answer?.refused;
  designPd.setAttribute('aria-invalid', refused ? 'true' : 'false');
  designPdWhy.textContent = refused ? `P/D is not taken: ${refused}.` : '';
  designPdWhy.hidden = !refused;
  verdictBox.className = '';
  if (text === '' || refused) {
    verdictBox.hidden = true;
    return;
  }
  verdictBox.hidden = false;
  if (answer === null) {
    verdictBox.textContent = 'No verdict: the run ends in an error (below), so there is no largest'
      + ' admissible P/D to hold the design to.';
    return;
  }
  const pd = answer.designPd;
  const needed = answer.neededAeAo.toFixed(4);
  const head = document.createElement('strong');
  const body = document.createElement('span');
  if (answer.within) {
    verdictBox.className = 'pass';
    head.textContent = '\u2713 Passes: ';
    body.textContent = `the design P/D ${pd} is within the largest admissible P/D`
      + ` ${answer.largestPd} (as the check stores it). At P/D ${pd} Burrill's limit needs an`
      + ` Ae/Ao of at least ${needed}; Keller's minimum, ${answer.kellerAeAo}, gives it.`;
  } else {
    verdictBox.className = 'fail';
    head.textContent = '\u2717 Fails: ';
    body.textContent = `the design P/D ${pd} is above the largest admissible P/D`
      + ` ${answer.largestPd} (as the check stores it). At P/D ${pd} Burrill's limit needs an`
      + ` Ae/Ao of at least ${needed}, more than Keller's minimum ${answer.kellerAeAo}: choose`
      + ' that much blade area, or a lower pitch ratio.';
  }
  verdictBox.replaceChildren(head, body);
}
designPd.addEventListener('input', showVerdict);

function compute() {
  const started = performance.now();
  lastRun = k.check(deck);
  const failed = lastRun.status !== 0;
  // A failed run shows what the program prints before the error, then the error as it writes
  // it on standard error; a complete one shows the report file.
  report.textContent = failed ? text(lastRun.stdout) + text(lastRun.stderr) : text(lastRun.report);
  report.classList.toggle('failed', failed);
  status.textContent = failed
    ? 'The run ends with a run-time error (exit status 1).'
    : 'Complete: the report file KORVENTAPSILUM.SON as the program writes it.';
  status.classList.toggle('failed', failed);
  downloadReport.disabled = lastRun.report === null;
  showNotes(k.notes(deck));
  showMeanings(report.textContent);
  if (sweep) keep();
  showVerdict();
  document.body.dataset.computeMs = String(performance.now() - started);
  sweep?.deckChanged();
  followDesign?.();
}

// The report's result lines, each with its meaning and unit from the core's table of results:
// the value as the report prints it, the line's words as the report writes them.
const meaningsBox = document.getElementById('meanings-box');
const meaningsBody = document.querySelector('#meanings tbody');
function showMeanings(reportText) {
  const lines = reportText.split('\n');
  const start = lines.findIndex((line) => line.trim().startsWith('HESAPLAR'));
  const rows = [];
  if (start >= 0) {
    k.results.forEach((result, i) => {
      const line = lines[start + 1 + i] ?? '';
      const equals = line.lastIndexOf('=');
      if (equals < 0) return;
      const cells = [line.split(/\s*\.{2,}/)[0].trim(), result.title, line.slice(equals + 1).trim(),
        result.unit || '\u2013'];
      const tr = document.createElement('tr');
      for (const value of cells) {
        const td = document.createElement('td');
        td.textContent = value;
        tr.append(td);
      }
      rows.push(tr);
    });
  }
  meaningsBody.replaceChildren(...rows);
  meaningsBox.hidden = rows.length === 0;
}

// The sweep's notes on values that are almost surely a mistake, under a heading; nothing at all
// when there is none.
function showNotes(texts) {
  if (texts.length === 0) {
    notes.replaceChildren();
    return;
  }
  const heading = document.createElement('h3');
  heading.id = 'notes-heading';
  heading.textContent = 'Notes on the values';
  const list = document.createElement('ul');
  list.setAttribute('aria-labelledby', 'notes-heading');
  for (const text of texts) {
    const item = document.createElement('li');
    item.textContent = text;
    list.append(item);
  }
  notes.replaceChildren(heading, list);
}

function save(bytes, name) {
  const url = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
  const a = document.createElement('a');
  a.href = url;
  a.download = name;
  document.body.append(a);
  a.click();
  a.remove();
  setTimeout(() => URL.revokeObjectURL(url), 1000);
}

let opened = 0;
function openDeck(bytes) {
  deck = bytes;
  showDeck();
  compute();
  formFromDeck();
  document.body.dataset.opened = String(++opened); // for the page's tests: the deck is shown
}

// An edit in the text box writes the deck's bytes in its own encoding and line ends; a character
// the encoding has no byte for leaves the deck as it was and says so.
deckText.addEventListener('input', () => {
  if (!view) return;
  const bytes = view.encode(deckText.value.replace(/\n/g, view.lineEnd));
  deckText.setAttribute('aria-invalid', bytes === null ? 'true' : 'false');
  if (bytes === null) {
    deckView.textContent = `The deck is not changed: it is written in ${view.name}, which has no`
      + ' byte for a character typed in it.';
    deckView.hidden = false;
    deckView.classList.remove('advice');
    return;
  }
  showViewNote();
  deck = bytes;
  document.getElementById('deck-print').textContent = deckText.value;
  compute();
  formFromDeck();
});
document.getElementById('deck-file').addEventListener('change', async (event) => {
  const file = event.target.files[0];
  if (file) openDeck(new Uint8Array(await file.arrayBuffer()));
});
deckText.addEventListener('dragover', (event) => {
  event.preventDefault();
  deckText.classList.add('dragging');
});
deckText.addEventListener('dragleave', () => deckText.classList.remove('dragging'));
deckText.addEventListener('drop', async (event) => {
  event.preventDefault();
  deckText.classList.remove('dragging');
  const file = event.dataTransfer.files[0];
  if (file) openDeck(new Uint8Array(await file.arrayBuffer()));
});
document.getElementById('download-deck').addEventListener('click', () => {
  save(deck, 'KORVENTAPSILUM.TSK');
});
downloadReport.addEventListener('click', () => {
  if (lastRun && lastRun.report !== null) save(lastRun.report, 'KORVENTAPSILUM.SON');
});

// Work that survives: the deck and the settings of the verdict and the sweep are kept in this
// browser's storage after every change, and in the page's address (its fragment, which never
// reaches a server) when they fit in a link. Both carry a version, so that a later page can
// read them or say that it does not.
const kKeptVersion = '1';
const kKeptKey = 'korventapsilum.page';
const kMostLinkCharacters = 16000;
const linkNote = document.getElementById('link-note');

function base64url(bytes) {
  let text = '';
  for (let i = 0; i < bytes.length; i += 0x8000) {
    text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  }
  return btoa(text).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}
function fromBase64url(text) {
  const plain = atob(text.replace(/-/g, '+').replace(/_/g, '/'));
  return Uint8Array.from(plain, (c) => c.charCodeAt(0));
}

// The settings kept: each control of the sweep's form and the design pitch ratio, by its id.
function settings() {
  const kept = {};
  for (const control of document.querySelectorAll('#sweep-form input, #sweep-form select, #design-pd')) {
    kept[control.id] = control.type === 'checkbox' || control.type === 'radio'
      ? control.checked : control.value;
  }
  return kept;
}
function restoreSettings(kept) {
  for (const [id, value] of Object.entries(kept ?? {})) {
    const control = document.getElementById(id);
    if (!control || !control.matches('#sweep-form input, #sweep-form select, #design-pd')) continue;
    if (control.type === 'checkbox' || control.type === 'radio') control.checked = value === true;
    else control.value = String(value);
    control.dispatchEvent(new Event('change'));
  }
}

function keep() {
  const state = { version: kKeptVersion, deck: base64url(deck), settings: settings() };
  try {
    localStorage.setItem(kKeptKey, JSON.stringify(state));
  } catch {
    // Storage refused (full, or turned off): the link below still carries the work.
  }
  const fragment = new URLSearchParams({ v: kKeptVersion, deck: state.deck,
    settings: base64url(new TextEncoder().encode(JSON.stringify(state.settings))) }).toString();
  if (fragment.length <= kMostLinkCharacters) {
    history.replaceState(null, '', `#${fragment}`);
    linkNote.textContent = 'The page\'s address now carries this deck and the sweep\'s settings:'
      + ' bookmark it or send it to open the same work.';
  } else {
    history.replaceState(null, '', location.pathname + location.search);
    linkNote.textContent = `The deck (${deck.length} bytes) is too large for a link: it is kept`
      + ' in this browser\'s storage only.';
  }
}

// The work to start with: a link's, else the kept one, else none; one of another version is
// not read, and the page says so.
function keptWork() {
  const params = new URLSearchParams(location.hash.slice(1));
  try {
    if (params.has('deck')) {
      if (params.get('v') !== kKeptVersion) {
        return { refused: 'This link was made by another version of the page: its deck is not read.' };
      }
      const settingsText = params.get('settings');
      return { deck: fromBase64url(params.get('deck')),
        settings: settingsText ? JSON.parse(new TextDecoder().decode(fromBase64url(settingsText))) : {} };
    }
    const stored = JSON.parse(localStorage.getItem(kKeptKey) ?? 'null');
    if (stored === null) return null;
    if (stored.version !== kKeptVersion) {
      return { refused: 'The deck kept by another version of the page is not read.' };
    }
    return { deck: fromBase64url(stored.deck), settings: stored.settings };
  } catch {
    return { refused: 'The kept work cannot be read: the example deck is shown instead.' };
  }
}

const work = keptWork();
openDeck(work?.deck ?? embedded('korv-example') ??
  new Uint8Array(await (await fetch(new URL('./example.tsk', import.meta.url))).arrayBuffer()));
sweep = setUpSweep({ k, deckBytes: () => deck, save });

// The design part: korventapsilum-design on the deck, through the module; its report as the
// program writes it, its warnings apart as advice, its refusals and failures as errors.
const designStatus = document.getElementById('design-status');
const designReport = document.getElementById('design-report');
const designWarnings = document.getElementById('design-warnings');
const designFigure = document.getElementById('design-figure');
const designChart = document.getElementById('design-chart');
let designSvg = null;
// The diagram drawn inline from the core's own SVG bytes, as the sweep's chart is.
function showDesignChart(svgBytes) {
  designSvg = svgBytes;
  designFigure.hidden = svgBytes === null;
  if (svgBytes === null) {
    designChart.replaceChildren();
    return;
  }
  const parsed = new DOMParser().parseFromString(new TextDecoder().decode(svgBytes), 'image/svg+xml');
  const root = parsed.documentElement;
  if (root.nodeName !== 'svg' || parsed.querySelector('parsererror')) {
    designChart.replaceChildren();
    return;
  }
  const svg = document.importNode(root, true);
  svg.setAttribute('role', 'img');
  svg.setAttribute('aria-labelledby', 'design-caption');
  designChart.replaceChildren(svg);
}
document.getElementById('download-design-svg').addEventListener('click', () => {
  if (designSvg !== null) save(designSvg, 'design.svg');
});
// The design part's options as korventapsilum-design's command line takes them: an empty field
// is an option not given.
function designOptions() {
  const options = { given: document.getElementById('design-given').value };
  const area = document.getElementById('design-area').value;
  options.area = area === 'fixed' ? document.getElementById('design-aeao').value.trim() : area;
  const fields = { blades: 'design-blades', viscosity: 'design-viscosity', nRange: 'design-n-range',
    dRange: 'design-d-range', etaR: 'design-eta-r' };
  for (const [key, id] of Object.entries(fields)) {
    const text = document.getElementById(id).value.trim();
    if (text !== '') options[key] = text;
  }
  options.reynolds = document.getElementById('design-reynolds').checked;
  return options;
}
// The fixed Ae/Ao is taken with a fixed blade area only (also as a browser restores the form).
const showFixedArea = () => {
  document.getElementById('design-aeao').disabled =
    document.getElementById('design-area').value !== 'fixed';
};
document.getElementById('design-area').addEventListener('change', showFixedArea);
showFixedArea();
// A table downloaded as the program writes it with --csv - or --candidates; a refusal is said
// in the status instead.
function downloadDesign(output, name) {
  const run = k.design(deck, { ...designOptions(), output });
  if (run.status === 0 && run.stdout.length > 0) {
    save(run.stdout, name);
  } else {
    designStatus.textContent = `No ${output === 'csv' ? 'table' : 'candidates'} to download `
      + `(exit status ${run.status}): ${new TextDecoder().decode(run.stderr).trim()}`;
    designStatus.classList.add('failed');
  }
}
document.getElementById('download-design-csv').addEventListener('click',
  () => downloadDesign('csv', 'designs.csv'));
document.getElementById('download-design-candidates').addEventListener('click',
  () => downloadDesign('candidates', 'candidates.csv'));
function runDesign() {
  const started = performance.now();
  const run = k.design(deck, { ...designOptions(), svg: true });
  showDesignChart(run.svg);
  const out = new TextDecoder().decode(run.stdout);
  const err = new TextDecoder().decode(run.stderr);
  // The page asks for the diagram itself: that none could be drawn is said by the status.
  const lines = err.split('\n').filter((line) => line !== '' && !line.includes(': no diagram for --svg '));
  const warnings = lines.filter((line) => line.startsWith('korventapsilum-design: warning: '));
  const errors = lines.filter((line) => !warnings.includes(line));
  designWarnings.textContent = warnings.map((w) => w.replace('korventapsilum-design: warning: ', ''))
    .join('\n');
  designWarnings.hidden = warnings.length === 0;
  designReport.textContent = out;
  designReport.hidden = out === '';
  designStatus.textContent = run.status === 0 ? 'The chosen propeller and its check:'
    : `${run.status === 2 ? 'Refused' : 'No propeller'} (exit status ${run.status}): ${errors.join(' ')}`;
  designStatus.classList.toggle('failed', run.status !== 0);
  document.body.dataset.designMs = String(performance.now() - started);
  document.body.dataset.designs = String(Number(document.body.dataset.designs ?? 0) + 1);
}
document.getElementById('design-form').addEventListener('submit', (event) => {
  event.preventDefault();
  runDesign();
});
// The design follows the deck and its own options: recomputed at each edit, as the check is.
// The blade counts are taken when the field is left or submitted, not at each keystroke, so
// that "3," on its way to "3,4" is not refused.
document.getElementById('design-form').addEventListener('change', runDesign);
followDesign = runDesign;
runDesign();
if (work?.settings) {
  restoreSettings(work.settings);
  showVerdict();
  document.getElementById('sweep-form').requestSubmit();
}
keep();
if (work?.refused) linkNote.textContent = `${work.refused} ${linkNote.textContent}`;
document.getElementById('sweep-form').addEventListener('change', keep);
document.getElementById('sweep-form').addEventListener('submit', keep);
designPd.addEventListener('input', keep);
document.body.dataset.ready = 'true';
