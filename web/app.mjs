// The page: the deck in a text area and in a form of the thirteen inputs, the report computed
// by the WebAssembly core after every edit, and the downloads.
import { load } from './korventapsilum.mjs';
import { setUpSweep } from './sweep_form.mjs';

const k = await load();
const deckText = document.getElementById('deck-text');
const fields = document.getElementById('inputs');
const report = document.getElementById('report');
const status = document.getElementById('status');
const notes = document.getElementById('notes');
const downloadReport = document.getElementById('download-report');
const decoder = new TextDecoder();
const encoder = new TextEncoder();

let lineEnd = '\r\n'; // the deck's own line ends, kept for its download
let lastRun = null;
let sweep = null;

function deckBytes() {
  return encoder.encode(deckText.value.replace(/\r?\n/g, lineEnd));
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
  field.addEventListener('input', () => {
    const refusal = k.valueRefusal(input.name, field.value);
    field.setAttribute('aria-invalid', refusal === null ? 'false' : 'true');
    why.textContent = refusal === null ? '' : `${input.name} is not changed: ${refusal}.`;
    why.hidden = refusal === null;
    // A field that holds no single value leaves the deck as it is.
    if (refusal === null) writeDeckFromForm();
  });
  row.append(label, field, why);
  fields.append(row);
  inputFields.set(input.name, field);
}

// A label line for a deck line written from the form: its inputs' symbols and units.
function labelFor(line) {
  return k.inputs
    .filter((input) => input.line === line)
    .map((input) => `${input.title.toUpperCase()} ${input.name}${input.unit ? ` (${input.unit.toUpperCase()})` : ''}`)
    .join(', ');
}

// Writes the deck in the standard layout from the form: the heading lines and the label lines
// of the deck as it stands are kept, each value line is the form's values for that line.
function writeDeckFromForm() {
  const lines = deckText.value.split(/\r?\n/);
  const out = [];
  for (let i = 0; i < 10; ++i) out.push(lines[i] ?? '');
  for (let line = 0; line < 8; ++line) {
    const label = lines[10 + 2 * line];
    out.push(label !== undefined && label.trim() !== '' ? label : labelFor(line));
    out.push(k.inputs.filter((input) => input.line === line)
      .map((input) => inputFields.get(input.name).value.trim() || '0').join('  '));
  }
  deckText.value = `${out.join('\n')}\n`;
  compute();
}

// Shows in the form the values the deck holds, except in a field being typed in.
function formFromDeck() {
  const read = k.readDeck(deckBytes());
  if (!read.values) return;
  for (const input of k.inputs) {
    const field = inputFields.get(input.name);
    if (field !== document.activeElement) {
      field.value = shortest(read.values[input.name], input.name === 'Z');
    }
  }
}

function text(bytes) {
  return decoder.decode(bytes).replace(/\r\n/g, '\n');
}

function compute() {
  const started = performance.now();
  lastRun = k.check(deckBytes());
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
  showNotes(k.notes(deckBytes()));
  document.body.dataset.computeMs = String(performance.now() - started);
  sweep?.deckChanged();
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

function openDeck(bytes) {
  lineEnd = bytes.includes(13) ? '\r\n' : '\n';
  deckText.value = decoder.decode(bytes).replace(/\r\n/g, '\n');
  compute();
  formFromDeck();
}

deckText.addEventListener('input', () => {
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
  save(deckBytes(), 'KORVENTAPSILUM.TSK');
});
downloadReport.addEventListener('click', () => {
  if (lastRun && lastRun.report !== null) save(lastRun.report, 'KORVENTAPSILUM.SON');
});

const example = await fetch(new URL('./example.tsk', import.meta.url));
openDeck(new Uint8Array(await example.arrayBuffer()));
sweep = setUpSweep({ k, deckBytes, save });
document.body.dataset.ready = 'true';
