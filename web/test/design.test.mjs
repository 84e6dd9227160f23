// design() against korventapsilum-design: every whole run of tests/programs/design/cases.txt
// (but the one that names a missing file) gives the program's golden status, standard output
// and standard error, byte for byte.
//   KORV_WEB_MODULE=.../korventapsilum.mjs KORV_SOURCE_DIR=... node --test design.test.mjs
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { test } from 'node:test';

const source = process.env.KORV_SOURCE_DIR;
const { load } = await import(process.env.KORV_WEB_MODULE);
const k = await load();
const here = join(source, 'tests/programs/design');
const worked = new Uint8Array(readFileSync(join(source, 'examples/worked/KORVENTAPSILUM.TSK')));

// The program's arguments as design()'s options; null for what only the command line has (a
// deck named, a table file, a grid).
function optionsOf(args) {
  const options = {};
  const keys = { '--given': 'given', '--area': 'area', '--blades': 'blades',
    '--viscosity': 'viscosity', '--n-range': 'nRange', '--d-range': 'dRange', '--eta-r': 'etaR' };
  for (let i = 0; i < args.length; ++i) {
    if (keys[args[i]]) options[keys[args[i]]] = args[++i];
    else if (args[i] === '--no-reynolds') options.reynolds = false;
    else if (args[i] === '--csv' && args[i + 1] === '-') { options.output = 'csv'; ++i; }
    else if (args[i] === '--svg' && args[i + 1] === 'design.svg') { options.svg = true; ++i; }
    else if (args[i] === '--candidates') options.output = options.output ? 'both' : 'candidates';
    else return null;
  }
  return options;
}

test('every golden run of korventapsilum-design, through the module', () => {
  let compared = 0;
  let diagrams = 0;
  for (const line of readFileSync(join(here, 'cases.txt'), 'utf8').split('\n')) {
    if (line.trim() === '') continue;
    const [label, status, ...words] = line.trim().split(/\s+/);
    const [name, goldenName = name] = label.split('=');
    const file = words.find((w) => w.startsWith('file='))?.slice(5);
    const args = words.filter((w) => !w.startsWith('file=') && w !== 'posix');
    const options = optionsOf(args);
    if (options === null) continue;
    if (options.output === 'both') continue;  // --csv with --candidates is the command line's
    const run = k.design(worked, options);
    assert.equal(run.status, Number(status), name);
    assert.deepEqual(Buffer.from(run.stdout), readFileSync(join(here, 'golden', `${goldenName}.out`)), name);
    assert.deepEqual(Buffer.from(run.stderr), readFileSync(join(here, 'golden', `${goldenName}.err`)), name);
    if (options.svg && file !== undefined) {
      assert.deepEqual(Buffer.from(run.svg), readFileSync(join(here, 'golden', `${goldenName}.${file}`)), name);
      ++diagrams;
    } else {
      assert.equal(run.svg, null, name);
    }
    ++compared;
  }
  assert.ok(compared >= 12 && diagrams >= 2);
  console.log(`${compared} runs of korventapsilum-design compared with the module's (${diagrams} with `
    + 'the diagram), all byte-identical');
});

test('design() takes texts and refuses other types', () => {
  for (const wrong of [{ given: 1 }, { blades: [3, 4] }, { reynolds: 'no' }, { output: 'svg' },
    { svg: 'design.svg' }]) {
    assert.throws(() => k.design(worked, wrong), TypeError);
  }
  assert.throws(() => k.design('deck', {}), TypeError);
  assert.equal(k.design(worked).status, 0);
});
