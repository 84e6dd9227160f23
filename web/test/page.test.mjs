// The page in a real browser: Debian's Chromium, headless, driven by playwright-core, the page
// served by a static server started here on a loopback port. The worked example's report file
// downloads as the stored bytes, Vs = 0 in the form shows the M6103 report, the sweep's notes
// on the deck are shown beside the report and cleared when none, a sweep's table
// and chart download as the native korventapsilum-sweep's bytes and the chart is drawn, a sweep
// beyond the chart's limit is refused with the sweep's message, axe-core finds no
// accessibility violation, the page fits a phone's width; screenshots at a desktop's and a
// phone's width are left in KORV_SCREENSHOT_DIR, and the times of a recomputation and of a
// 10000-point sweep with its chart are reported.
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { copyFile, mkdir, readFile } from 'node:fs/promises';
import { tmpdir } from 'node:os';
import http from 'node:http';
import { createRequire } from 'node:module';
import { extname, join, normalize } from 'node:path';
import { after, before, test } from 'node:test';
import { chromium } from 'playwright-core';

const site = process.env.KORV_WEB_DIR;
const source = process.env.KORV_SOURCE_DIR;
const shots = process.env.KORV_SCREENSHOT_DIR;
const nativeSweep = process.env.KORV_NATIVE_SWEEP;
const nativeProgram = process.env.KORV_NATIVE_PROGRAM;
const require = createRequire(import.meta.url);

const types = {
  '.html': 'text/html; charset=utf-8', '.mjs': 'text/javascript', '.css': 'text/css',
  '.wasm': 'application/wasm', '.tsk': 'text/plain',
};
let server;
let browser;
let base;

before(async () => {
  server = http.createServer(async (request, response) => {
    const path = normalize(new URL(request.url, 'http://page').pathname);
    const file = path === '/' ? '/index.html' : path;
    try {
      const body = await readFile(join(site, file));
      response.writeHead(200, { 'content-type': types[extname(file)] ?? 'application/octet-stream' });
      response.end(body);
    } catch {
      response.writeHead(404);
      response.end();
    }
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  base = `http://127.0.0.1:${server.address().port}/`;
  browser = await chromium.launch({
    executablePath: '/usr/bin/chromium',
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
      '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  });
  await mkdir(shots, { recursive: true });
});

after(async () => {
  await browser?.close();
  server?.close();
});

async function openPage(viewport = { width: 1280, height: 1000 }) {
  const context = await browser.newContext({ viewport, acceptDownloads: true });
  const page = await context.newPage();
  const problems = [];
  page.on('pageerror', (error) => problems.push(String(error)));
  page.on('requestfailed', (r) => problems.push(`request failed: ${r.url()}`));
  await page.goto(base);
  await page.waitForSelector('body[data-ready="true"]');
  return { page, context, problems };
}

async function downloaded(page, button) {
  const [download] = await Promise.all([page.waitForEvent('download'), page.click(button)]);
  return readFile(await download.path());
}

test("the worked example's report file and deck download as their bytes", async () => {
  const { page, context, problems } = await openPage();
  const report = await downloaded(page, '#download-report');
  assert.deepEqual(report, await readFile(join(source, 'examples/worked/KORVENTAPSILUM.SON')));
  const deck = await downloaded(page, '#download-deck');
  assert.deepEqual(deck, await readFile(join(source, 'examples/worked/KORVENTAPSILUM.TSK')));
  assert.deepEqual(problems, []);
  await page.screenshot({ path: join(shots, 'page-desktop.png'), fullPage: true });
  await context.close();
});

test('Vs = 0 in the form shows the M6103 report after the lines before it', async () => {
  const { page, context } = await openPage();
  await page.fill('#in-Vs', '0');
  const shown = await page.textContent('#report');
  assert.match(shown, /GIRILEN DEGERLER/);
  assert.ok(shown.endsWith('\nrun-time error M6103: MATH\n- floating-point error: divide by zero\n'),
    shown);
  assert.match(await page.textContent('#status'), /run-time error/);
  assert.equal(await page.isDisabled('#download-report'), false);  // created, empty
  // Beside the values the faulted line takes, where the eye is while editing: which line, what
  // fault, which value to check.
  assert.equal(await page.textContent('#in-Pe-why'), 'The calculation stops at Rt (Ship'
    + ' resistance), whose formula takes Pe, Vs: run-time error M6103: MATH - floating-point'
    + ' error: divide by zero. Check Pe.');
  assert.match(await page.textContent('#in-Vs-why'), /stops at Rt .* Check Vs\.$/);
  assert.equal(await page.isVisible('#in-D-why'), false);
  const deck = await page.inputValue('#deck-text');
  assert.match(deck.split('\n')[11], /^0$/);
  await page.fill('#in-Vs', '15');
  assert.equal(await page.isVisible('#in-Pe-why'), false);
  await context.close();
});

// The native program's run on a deck, in a directory holding only it, answered with an empty
// line at the closing prompt.
function nativeCheck(deck) {
  const dir = mkdtempSync(join(tmpdir(), 'korv-page-'));
  try {
    writeFileSync(join(dir, 'KORVENTAPSILUM.TSK'), deck);
    const r = spawnSync(nativeProgram, [], { cwd: dir, input: '\n' });
    const reportPath = join(dir, 'KORVENTAPSILUM.SON');
    return {
      status: r.status,
      stderr: r.stderr.toString('latin1'),
      report: existsSync(reportPath) ? readFileSync(reportPath) : null,
    };
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

async function openFile(page, bytes, name = 'deck.tsk') {
  const before = await page.evaluate(() => document.body.dataset.opened);
  await page.setInputFiles('#deck-file', { name, mimeType: 'text/plain', buffer: Buffer.from(bytes) });
  await page.waitForFunction((was) => document.body.dataset.opened !== was, before);
}

test("the page computes on the file's bytes: the native program's status and report, the deck "
  + 'given back unchanged', async () => {
  const worked = readFileSync(join(source, 'examples/worked/KORVENTAPSILUM.TSK'));
  const lines = worked.toString('latin1').split('\r\n');
  const withLines = (edit, end = '\r\n') => {
    const copy = [...lines.slice(0, -1)];
    edit(copy);
    return Buffer.from(copy.join(end) + end, 'latin1');
  };
  const { page, context, problems } = await openPage();
  const png = await page.screenshot({ clip: { x: 0, y: 0, width: 8, height: 8 } });
  const decks = [
    // name, bytes, whether the text box can show them as they are
    ['a lone CR in a heading', withLines((l) => { l[0] = 'PROPELLER\rCHECK'; }), false],
    ['a lone CR in a label', withLines((l) => { l[12] = 'EFFECTIVE POWER\r Pe (KW)'; }), false],
    ['CR-only line ends', withLines(() => {}, '\r'), false],
    ['ISO-8859-9 headings', withLines((l) => { l[0] = 'GEM\xDD \xDE\xD0\xFE\xF0\xFD'; }), true],
    ['line ends of two kinds', Buffer.concat([Buffer.from('A\n'), worked]), false],
    ['a PNG', png, false],
    ['UTF-8 with a byte-order mark', Buffer.concat([Buffer.from([0xef, 0xbb, 0xbf]), worked]), true],
  ];
  // Each deck in a page of its own: Chromium holds back a page's downloads after a dozen.
  for (const [name, bytes, editable] of decks) {
    const { page, context, problems } = await openPage();
    await openFile(page, bytes);
    const expected = nativeCheck(bytes);
    const failed = expected.status !== 0;
    assert.equal(await page.getAttribute('#report', 'class') === 'failed', failed, name);
    assert.match(await page.textContent('#status'), failed ? /run-time error/ : /^Complete/, name);
    if (failed) {
      assert.ok((await page.textContent('#report')).endsWith(expected.stderr.replace(/\r\n/g, '\n')),
        `${name}: ${expected.stderr}`);
    }
    assert.equal(await page.isDisabled('#download-report'), expected.report === null, name);
    if (expected.report !== null) {
      assert.deepEqual(await downloaded(page, '#download-report'), expected.report, name);
    }
    assert.deepEqual(await downloaded(page, '#download-deck'), bytes, name);
    assert.equal(await page.getAttribute('#deck-text', 'readonly') === null, editable, name);
    assert.equal(await page.isVisible('#deck-view'), !editable || name.startsWith('ISO'), name);
    // A deck that cannot be read leaves the form empty and read-only.
    if (/F6\d{3}/.test(expected.stderr)) {
      assert.match(await page.textContent('#form-note'), /^The deck cannot be read/, name);
      assert.equal(await page.inputValue('#in-D'), '', name);
      assert.equal(await page.getAttribute('#in-D', 'readonly'), '', name);
      assert.equal(await page.isVisible('#form-note'), true, name);
    }
    assert.deepEqual(problems, [], name);
    await context.close();
  }
  // An edit in the form changes the value's bytes alone, in a deck the text box shows read-only
  // and in one it shows as ISO-8859-9; so does an edit in the text box of the second.
  for (const [name, bytes] of [decks[0], decks[3]]) {
    await openFile(page, bytes);
    await page.fill('#in-D', '4.5');
    const text = bytes.toString('latin1');
    const at = text.indexOf('4  5.0  120.');
    const edited = Buffer.from(text.slice(0, at) + '4  4.5  120.' + text.slice(at + 12), 'latin1');
    assert.deepEqual(await downloaded(page, '#download-deck'), edited, name);
    assert.deepEqual(await downloaded(page, '#download-report'), nativeCheck(edited).report, name);
  }
  await page.focus('#deck-text');
  await page.keyboard.press('Control+End');
  await page.keyboard.type('\u015e');
  const last = await downloaded(page, '#download-deck');
  assert.equal(last.at(-1), 0xde); // Ş in ISO-8859-9
  assert.equal(last.length, decks[3][1].length + 1);
  // A character ISO-8859-9 has no byte for leaves the deck as it was, and says so.
  await page.keyboard.type('\u65e5');
  assert.equal(await page.getAttribute('#deck-text', 'aria-invalid'), 'true');
  assert.match(await page.textContent('#deck-view'), /no byte for a character/);
  assert.deepEqual(await downloaded(page, '#download-deck'), last);
  assert.deepEqual(problems, []);
  await context.close();
});

test('a deck that cannot be read names the value where the reading stopped', async () => {
  const { page, context } = await openPage();
  const worked = readFileSync(join(source, 'examples/worked/KORVENTAPSILUM.TSK'), 'latin1');
  await openFile(page, Buffer.from(worked.replace('4  5.0  120.', '4  x  120.'), 'latin1'));
  assert.equal(await page.getAttribute('#in-D', 'aria-invalid'), 'true');
  assert.match(await page.textContent('#in-D-why'), /^The deck cannot be read at D: .*F6\d{3}/);
  assert.match(await page.textContent('#form-note'), /^The deck cannot be read at D /);
  assert.equal(await page.isVisible('#in-N-why'), false);
  await context.close();
});

test('a form edit on a free-form deck changes that value in place; a repeated or missing value '
  + 'is read-only with the reason', async () => {
  const { page, context } = await openPage();
  const worked = readFileSync(join(source, 'examples/worked/KORVENTAPSILUM.TSK'), 'latin1');
  const free = worked.replace('0.25  0.18', '2*0.2').replace('4  5.0  120.', '16#4\r\n 5.0,\r\n120.')
    .replace('1025.  9.81', '1025. /');
  await openFile(page, Buffer.from(free, 'latin1'));
  for (const [name, why] of [['w', /repeat count/], ['t', /repeat count/], ['G', /not given/]]) {
    assert.equal(await page.getAttribute(`#in-${name}`, 'readonly'), '', name);
    assert.match(await page.textContent(`#in-${name}-why`), why, name);
  }
  await page.fill('#in-N', '1.3E2');
  await page.fill('#in-Z', '5');
  const expected = free.replace('16#4\r\n 5.0,\r\n120.', '5\r\n 5.0,\r\n1.3E2');
  assert.deepEqual(await downloaded(page, '#download-deck'), Buffer.from(expected, 'latin1'));
  assert.equal(await page.inputValue('#in-N'), '130'); // the other fields show the values read
  await context.close();
});

test('the verdict on a design P/D: passes or fails in words, refused at the field, none after an '
  + 'error', async () => {
  const { page, context, problems } = await openPage();
  assert.equal(await page.isVisible('#verdict'), false);
  await page.fill('#design-pd', '0.8');
  assert.match(await page.textContent('#verdict'),
    /^\u2717 Fails: the design P\/D 0.8 is above the largest admissible P\/D 0.08572229 .* needs an Ae\/Ao of at least 0\.9067, more than Keller's minimum 0.7650851/);
  assert.equal(await page.getAttribute('#verdict', 'class'), 'fail');
  // The largest admissible P/D as the verdict shows it is within it.
  await page.fill('#design-pd', '0.08572229');
  assert.match(await page.textContent('#verdict'), /^\u2713 Passes: the design P\/D 0.08572229 is within/);
  assert.equal(await page.getAttribute('#verdict', 'class'), 'pass');
  await page.screenshot({ path: join(shots, 'page-verdict.png'), clip: { x: 620, y: 140, width: 660, height: 260 } });
  for (const text of ['0,8', '0', '5', 'x']) {
    await page.fill('#design-pd', text);
    assert.equal(await page.getAttribute('#design-pd', 'aria-invalid'), 'true', text);
    assert.match(await page.textContent('#design-pd-why'), /plain decimal above 0 and at most 4/, text);
    assert.equal(await page.isVisible('#verdict'), false, text);
  }
  // An edit of the deck recomputes the verdict; a run that ends in an error has none.
  await page.fill('#design-pd', '0.05');
  await page.fill('#in-D', '2');
  assert.match(await page.textContent('#verdict'), /^\u2717 Fails/);
  await page.fill('#in-Vs', '0');
  assert.match(await page.textContent('#verdict'), /^No verdict: the run ends in an error/);
  assert.deepEqual(problems, []);
  await context.close();
});

test("each result line's meaning beside its value; typical values as hints; printed without "
  + 'controls; no request for an icon', async () => {
  const notFound = [];
  const { page, context, problems } = await openPage();
  page.on('response', (r) => { if (r.status() >= 400) notFound.push(r.url()); });
  await page.reload();
  await page.waitForSelector('body[data-ready="true"]');
  const rows = await page.$$eval('#meanings tbody tr',
    (trs) => trs.map((tr) => [...tr.children].map((td) => td.textContent)));
  assert.equal(rows.length, 11);
  assert.deepEqual(rows[0], ['GEMI DIRENCI (kN)', 'Ship resistance', '648.004', 'kN']);
  assert.deepEqual(rows[2], ['KELLER BAGINTISINA GORE GEREKLI ACI. ALAN ORANI',
    "Keller's minimum expanded area ratio Ae/Ao", '.765', '\u2013']);
  assert.deepEqual(rows[10], ['PERVANENIN ALABILECEGI EN FAZLA PIC ORANI',
    'Largest admissible pitch ratio P/D', '.0857', '\u2013']);
  // Every value as the report file prints it.
  const report = (await readFile(join(source, 'examples/worked/KORVENTAPSILUM.SON'), 'latin1'));
  for (const [, , value] of rows) assert.ok(report.includes(`= ${value}`) || report.includes(` ${value}\r\n`), value);
  assert.equal(await page.textContent('#in-k-typical'), 'Typical: 0.2 single screw, 0 to 0.1 twin screw');
  assert.match(await page.getAttribute('#in-k', 'aria-describedby'), /in-k-typical/);
  // Printed: the deck, the report and the chart; no form, no buttons.
  await page.fill('#design-pd', '0.05');
  await page.emulateMedia({ media: 'print' });
  for (const shown of ['#deck-print', '#report', '#verdict', '#sweep-chart svg']) {
    assert.equal(await page.isVisible(shown), true, shown);
  }
  for (const hidden of ['#deck-text', '#inputs', '#download-report', '#sweep-form', '#design-pd']) {
    assert.equal(await page.isVisible(hidden), false, hidden);
  }
  assert.match(await page.textContent('#deck-print'), /^PROPELLER CAVITATION CHECK - INPUT DATA\n/);
  await page.screenshot({ path: join(shots, 'page-print.png'), fullPage: true });
  await page.emulateMedia({ media: 'screen' });
  assert.deepEqual(notFound, []);
  assert.deepEqual(problems, []);
  await context.close();
});

test('the single-file page opens from the file system, offline, with the worked report; the '
  + 'served page opened so says what to do', async () => {
  // Copied alone to a directory of its own: nothing beside it to load.
  const dir = mkdtempSync(join(tmpdir(), 'korv-single-'));
  try {
    await copyFile(join(site, 'korventapsilum.html'), join(dir, 'korventapsilum.html'));
    const context = await browser.newContext({ acceptDownloads: true, offline: true });
    const page = await context.newPage();
    const problems = [];
    page.on('pageerror', (error) => problems.push(String(error)));
    page.on('request', (r) => { if (!/^(file|data|blob):/.test(r.url())) problems.push(r.url()); });
    await page.goto(`file://${join(dir, 'korventapsilum.html')}`);
    await page.waitForSelector('body[data-ready="true"]');
    assert.equal(await page.isVisible('#not-started'), false);
    assert.deepEqual(await downloaded(page, '#download-report'),
      await readFile(join(source, 'examples/worked/KORVENTAPSILUM.SON')));
    await page.fill('#in-Vs', '0');
    assert.match(await page.textContent('#status'), /run-time error/);
    assert.deepEqual(problems, []);
    // The served page, opened from the file system, cannot start: it says so and what to do.
    await page.goto(`file://${join(site, 'index.html')}`);
    assert.equal(await page.isVisible('#not-started'), true);
    assert.match(await page.textContent('#not-started'), /open korventapsilum\.html/);
    await context.close();
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});

test('work survives: a reload keeps the deck and the settings, a link carries them, a link of '
  + 'another version or a deck too large for a link says so', async () => {
  const { page, context, problems } = await openPage();
  await page.fill('#in-D', '4.5');
  await page.fill('#design-pd', '0.05');
  await page.selectOption('#axis-1-input', 'N');
  await page.fill('#axis-1-from', '100');
  await page.fill('#axis-1-to', '140');
  await page.fill('#axis-1-step', '10');
  await page.selectOption('#axis-2-input', '');
  await runSweep(page);
  assert.match(await page.textContent('#sweep-status'), /^5 points computed/);
  const deck = await downloaded(page, '#download-deck');
  assert.match(deck.toString('latin1'), /\r\n4  4\.5  120\.\r\n/);
  const link = page.url();
  assert.match(link, /#v=1&deck=/);
  assert.match(await page.textContent('#link-note'), /address now carries this deck/);
  // A reload: the same deck, verdict and sweep.
  await page.reload();
  await page.waitForSelector('body[data-ready="true"]');
  assert.deepEqual(await downloaded(page, '#download-deck'), deck);
  assert.equal(await page.inputValue('#design-pd'), '0.05');
  assert.match(await page.textContent('#verdict'), /Passes|Fails/);
  assert.equal(await page.inputValue('#axis-1-input'), 'N');
  assert.equal(await page.inputValue('#axis-1-step'), '10');
  // The link in a browser that has never seen the page.
  const other = await browser.newContext({ acceptDownloads: true });
  const fresh = await other.newPage();
  await fresh.goto(link);
  await fresh.waitForSelector('body[data-ready="true"]');
  assert.deepEqual(await downloaded(fresh, '#download-deck'), deck);
  assert.equal(await fresh.inputValue('#axis-1-input'), 'N');
  await fresh.waitForFunction(() => Number(document.body.dataset.sweeps ?? 0) >= 2);
  assert.match(await fresh.textContent('#sweep-status'), /^5 points computed/);
  // A link of another version is not read, and the page says so.
  await fresh.goto(link.replace('#v=1&', '#v=2&'));
  await fresh.reload();
  await fresh.waitForSelector('body[data-ready="true"]');
  assert.match(await fresh.textContent('#link-note'), /^This link was made by another version/);
  await other.close();
  // A deck too large for a link: kept in storage only, and said.
  const big = Buffer.concat([deck, Buffer.alloc(40000, 0x20)]);
  await openFile(page, big);
  assert.match(await page.textContent('#link-note'), /too large for a link/);
  assert.equal(new URL(page.url()).hash, '');
  await page.reload();
  await page.waitForSelector('body[data-ready="true"]');
  assert.deepEqual(await downloaded(page, '#download-deck'), big);
  assert.deepEqual(problems, []);
  await context.close();
});

test('the design part: korventapsilum-design\'s report and diagram, following each edit',
  async () => {
    const { page, context, problems } = await openPage();
    // Chosen as the page opens, with no button pressed.
    await page.waitForFunction(() => Number(document.body.dataset.designs ?? 0) >= 1);
    const golden = await readFile(join(source, 'tests/programs/design/golden/d.out'), 'utf8');
    assert.equal(await page.textContent('#design-report'), golden);
    assert.match(await page.textContent('#design-warnings'), /several local maxima/);
    assert.equal(await page.textContent('#design-status'), 'The chosen propeller and its check:');
    // The diagram: drawn inline, and downloaded as the program's --svg bytes.
    assert.equal(await page.locator('#design-chart svg').count(), 1);
    assert.deepEqual(await downloaded(page, '#download-design-svg'),
      await readFile(join(source, 'tests/programs/design/golden/svg-own-z.design.svg')));
    await page.locator('#design-figure').screenshot({ path: join(shots, 'page-design-diagram.png') });
    // An edit of the deck chooses again: a larger diameter turns slower.
    const before = Number(await page.getAttribute('body', 'data-designs'));
    await page.fill('#in-D', '5.5');
    assert.ok(Number(await page.getAttribute('body', 'data-designs')) > before);
    assert.match(await page.textContent('#design-report'), /D = 5\.500 m/);
    assert.notEqual(await page.textContent('#design-report'), golden);
    await page.fill('#in-D', '5');
    assert.equal(await page.textContent('#design-report'), golden);
    // Every option the program has, and its tables downloaded as the program writes them.
    await page.selectOption('#design-given', 'N');
    await page.fill('#design-blades', '3,4,5,6');
    await page.locator('#design-blades').blur();
    assert.deepEqual(await downloaded(page, '#download-design-csv'),
      await readFile(join(source, 'tests/programs/design/golden/csv.out')));
    await page.fill('#design-blades', '');
    await page.locator('#design-blades').blur();
    assert.deepEqual(await downloaded(page, '#download-design-candidates'),
      await readFile(join(source, 'tests/programs/design/golden/candidates.out')));
    await page.selectOption('#design-given', 'D');
    await page.selectOption('#design-area', 'fixed');
    assert.equal(await page.isDisabled('#design-aeao'), false);
    await page.fill('#design-aeao', '0.6');
    await page.fill('#design-blades', '2,7');
    await page.uncheck('#design-reynolds');  // --area 0.6 --no-reynolds --blades 2,7
    assert.equal(await page.textContent('#design-report'),
      await readFile(join(source, 'tests/programs/design/golden/fixed.out'), 'utf8'));
    await page.selectOption('#design-area', 'burrill');
    await page.fill('#design-blades', '');
    await page.check('#design-reynolds');
    await page.fill('#design-n-range', '20:60');
    await page.locator('#design-n-range').blur();
    assert.match(await page.textContent('#design-status'), /^No propeller \(exit status 1\): .*from 20 to 60 RPM/);
    await page.fill('#design-n-range', '');
    await page.fill('#design-eta-r', '0.98');
    await page.locator('#design-eta-r').blur();
    assert.match(await page.textContent('#design-report'), /relative rotative efficiency etaR \.+ 0\.9800/);
    await page.fill('#design-eta-r', '');
    await page.locator('#design-eta-r').blur();
    assert.equal(await page.textContent('#design-report'), golden);
    await page.selectOption('#design-given', 'N');
    await page.fill('#design-blades', '3,4,5,6');
    await page.click('#design-run');
    await page.waitForFunction(() => Number(document.body.dataset.designs ?? 0) >= 2);
    assert.match(await page.textContent('#design-report'), /Z = 6\n  pitch ratio P\/D \.+ 0\.7859/);
    console.log(`# a design of four blade counts: ${(await page.getAttribute('body', 'data-design-ms'))} ms`);
    await page.locator('#design-section').screenshot({ path: join(shots, 'page-design.png') });
    await page.fill('#design-blades', '9');
    await page.click('#design-run');
    await page.waitForFunction(() => Number(document.body.dataset.designs ?? 0) >= 3);
    assert.match(await page.textContent('#design-status'), /^Refused \(exit status 2\): .*no member of 9 blades/);
    // From the keyboard, with no accessibility violation.
    await page.focus('#design-blades');
    await page.fill('#design-blades', '');
    await page.keyboard.press('Enter');
    await page.waitForFunction(() => Number(document.body.dataset.designs ?? 0) >= 4);
    assert.equal(await page.textContent('#design-status'), 'The chosen propeller and its check:');
    await page.addScriptTag({ path: require.resolve('axe-core') });
    const violations = await page.evaluate(async () => (await window.axe.run()).violations);
    assert.deepEqual(violations.map((v) => v.id), []);
    assert.deepEqual(problems, []);
    await context.close();
  });

test('a field holds one value: a comma, a second value or nothing is refused at the field',
  async () => {
    const { page, context } = await openPage();
    const deck = await page.inputValue('#deck-text');
    const report = await page.textContent('#report');
    for (const text of ['2,8', '2.8 3', '', '2*0.2', 'x']) {
      await page.fill('#in-D', text);
      assert.equal(await page.getAttribute('#in-D', 'aria-invalid'), 'true', text);
      assert.equal(await page.getAttribute('#in-D', 'aria-describedby'), 'in-D-why');
      const why = await page.textContent('#in-D-why');
      assert.match(why, /^D is not changed: /, text);
      assert.equal(await page.isVisible('#in-D-why'), true, text);
      // The deck, the report and the other fields as they were.
      assert.equal(await page.inputValue('#deck-text'), deck, text);
      assert.equal(await page.textContent('#report'), report, text);
      assert.equal(await page.inputValue('#in-N'), '120', text);
    }
    assert.match(await page.textContent('#in-D-why'), /refused by the deck rules \(6103/);
    // A value in a form the deck reader takes goes into the deck as typed.
    await page.fill('#in-D', '4.5D0');
    assert.equal(await page.getAttribute('#in-D', 'aria-invalid'), 'false');
    assert.equal(await page.isVisible('#in-D-why'), false);
    assert.match((await page.inputValue('#deck-text')).split('\n')[17], /4\.5D0/);
    await context.close();
  });

test("a blank inside a sweep's value is refused at the field with the comma form", async () => {
  const { page, context } = await openPage();
  await page.waitForFunction(() => Number(document.body.dataset.sweeps ?? 0) >= 1);
  const table = await page.textContent('#sweep-table tbody');
  await page.check('#axis-1-kind-list');
  await page.fill('#axis-1-list', '4 5 6');
  await page.click('#sweep-form button[type="submit"]');
  assert.equal(await page.getAttribute('#axis-1-list', 'aria-invalid'), 'true');
  assert.match(await page.textContent('#axis-1-list-why'), /D=4,5,6 as --vary takes them/);
  assert.match(await page.textContent('#sweep-status'), /not run/);
  assert.equal(await page.textContent('#sweep-table tbody'), table, 'the sweep shown is kept');
  await page.check('#axis-1-kind-range');
  await page.fill('#axis-1-from', '5 .5');
  await page.click('#sweep-form button[type="submit"]');
  assert.equal(await page.getAttribute('#axis-1-from', 'aria-invalid'), 'true');
  assert.match(await page.textContent('#axis-1-from-why'), /without blanks inside/);
  // Blanks around a value, and around a list's commas, are no part of it.
  await page.check('#axis-1-kind-list');
  await page.fill('#axis-1-list', ' 4 , 5,6 ');
  await page.click('#sweep-form button[type="submit"]');
  assert.equal(await page.getAttribute('#axis-1-list', 'aria-invalid'), 'false');
  assert.match(await page.textContent('#sweep-status'), /^9 points computed/);
  await page.check('#axis-1-kind-range');
  await page.fill('#axis-1-from', ' 4.5 ');
  await page.click('#sweep-form button[type="submit"]');
  assert.equal(await page.getAttribute('#axis-1-from', 'aria-invalid'), 'false');
  assert.match(await page.textContent('#sweep-status'), /points? computed/);
  await context.close();
});

test('a sweep whose every point faults says so; its notes are advice, not errors; an edit marks '
  + 'it stale', async () => {
  const { page, context, problems } = await openPage();
  await page.waitForFunction(() => Number(document.body.dataset.sweeps ?? 0) >= 1);
  await page.fill('#in-Vs', '0');
  assert.equal(await page.isVisible('#sweep-stale'), true);
  assert.match(await page.getAttribute('#sweep-figure', 'class'), /stale/);
  assert.match(await page.textContent('#download-csv'), /before the edit/);
  await runSweep(page);
  assert.equal(await page.isVisible('#sweep-stale'), false);
  assert.doesNotMatch(await page.textContent('#download-csv'), /before the edit/);
  assert.equal(await page.textContent('#sweep-status'),
    'None of the 123 points could be computed: each ended in a fault (M6103 divide by zero: 123).');
  assert.match(await page.getAttribute('#sweep-status', 'class'), /failed/);
  // The worked deck's note (Ap > Ae) beside the sweep, without the program's prefix; no error.
  await page.fill('#in-Vs', '15');
  await runSweep(page);
  assert.equal(await page.isVisible('#sweep-errors'), false);
  assert.match(await page.textContent('#sweep-notes'),
    /^Notes on the values swept.*Ap > Ae: Keller's area is too small/);
  assert.doesNotMatch(await page.textContent('#sweep-notes'), /korventapsilum-sweep:/);
  assert.deepEqual(problems, []);
  await context.close();
});

test("the sweep's notes beside the report: shown for the deck being checked, cleared when none",
  async () => {
    const { page, context, problems } = await openPage();
    const shown = () => page.locator('#notes li').allTextContents();
    const noPitch = "note: Ap > Ae: Keller's area is too small for Burrill's limit at any pitch";
    // The worked example's propeller is too small for its thrust.
    assert.deepEqual(await shown(), [noPitch]);
    assert.equal(await page.textContent('#notes h3'), 'Notes on the values');
    await page.fill('#in-w', '25');
    assert.deepEqual(await shown(), ['note: w or t outside [0, 1), almost surely a mistake',
      "note: Sigma outside 0.1 to 1.0, where the cubic no longer follows Burrill's line"]);
    // A fifth of the power: nothing to note, and nothing left of the region.
    await page.fill('#in-w', '0.25');
    await page.fill('#in-Pe', '1000');
    assert.deepEqual(await shown(), []);
    assert.equal(await page.innerHTML('#notes'), '');
    assert.equal((await page.locator('#notes').boundingBox()).height, 0);
    // A deck that cannot be read gives none either.
    await page.fill('#in-w', '-0.5');
    assert.equal((await shown()).length, 1);
    await page.fill('#deck-text', 'not a deck\n');
    assert.deepEqual(await shown(), []);
    assert.deepEqual(problems, []);
    await context.close();
  });

test('axe-core finds no accessibility violation', async () => {
  const { page, context } = await openPage();
  await page.addScriptTag({ path: require.resolve('axe-core/axe.min.js') });
  // With the first sweep's chart and table shown, then with a refused sweep's message.
  const result = await page.evaluate(() => window.axe.run());
  assert.deepEqual(result.violations.map((v) => `${v.id}: ${v.help}`), []);
  await page.fill('#axis-1-step', '0');
  await runSweep(page);
  const refused = await page.evaluate(() => window.axe.run());
  assert.deepEqual(refused.violations.map((v) => `${v.id}: ${v.help}`), []);
  await context.close();
});

test("the page fits a phone's width and is usable by keyboard", async () => {
  const { page, context } = await openPage({ width: 390, height: 844 });
  const overflow = await page.evaluate(
    () => document.documentElement.scrollWidth - document.documentElement.clientWidth);
  assert.ok(overflow <= 0, `wider than the screen by ${overflow} px`);
  await page.screenshot({ path: join(shots, 'page-phone.png'), fullPage: true });
  // The chart's words at a size that can be read: it scrolls sideways instead of shrinking.
  const smallest = await page.$$eval('#sweep-chart svg text',
    (texts) => Math.min(...texts.map((t) => t.getBoundingClientRect().height)));
  assert.ok(smallest >= 9, `chart text ${smallest} px high`);
  // The report's values on a phone: in the table of meanings, within the page's width.
  const valueRight = await page.$eval('#meanings tbody tr:last-child td:nth-child(3)',
    (td) => td.getBoundingClientRect().right);
  assert.ok(valueRight <= 390, `P/D's value ends at ${valueRight} px`);
  await page.locator('#sweep-section').screenshot({ path: join(shots, 'page-phone-sweep.png') });
  // From the deck file control, Tab reaches the deck, then the download, then the form.
  await page.focus('#deck-file');
  await page.keyboard.press('Tab');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'deck-text');
  await page.keyboard.press('Tab');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'download-deck');
  await page.keyboard.press('Tab');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'in-Vs');
  await page.keyboard.press('End');
  await page.keyboard.type('1');  // Vs = 151
  assert.match(await page.textContent('#report'), /Vs =151\.00/);
  await context.close();
});

test('recomputing after an edit (reported, not asserted)', async () => {
  const { page, context } = await openPage();
  const times = [];
  const designs = [];
  for (let i = 0; i < 100; ++i) {
    await page.fill('#in-N', String(100 + i));
    times.push(Number(await page.getAttribute('body', 'data-compute-ms')));
    designs.push(Number(await page.getAttribute('body', 'data-design-ms')));
  }
  times.sort((a, b) => a - b);
  designs.sort((a, b) => a - b);
  console.log(`recompute after an edit: median ${times[50].toFixed(2)} ms, ` +
    `slowest ${times[99].toFixed(2)} ms over 100 edits`);
  console.log(`of which the design of the deck's Z with its diagram shown: median ` +
    `${designs[50].toFixed(2)} ms, slowest ${designs[99].toFixed(2)} ms`);
  await context.close();
});

// The native program's table and chart for the worked example under its own name.
async function native(args) {
  const dir = mkdtempSync(join(tmpdir(), 'korv-page-'));
  try {
    await copyFile(join(source, 'examples/worked/KORVENTAPSILUM.TSK'),
      join(dir, 'KORVENTAPSILUM.TSK'));
    const r = spawnSync(nativeSweep, [...args, '--svg=chart.svg', 'KORVENTAPSILUM.TSK'],
      { cwd: dir, maxBuffer: 1 << 30 });
    assert.equal(r.status, 0, String(r.stderr));
    return { csv: r.stdout, svg: await readFile(join(dir, 'chart.svg')) };
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

async function runSweep(page) {
  const before = Number(await page.getAttribute('body', 'data-sweeps'));
  await page.click('#sweep-run');
  await page.waitForFunction((n) => Number(document.body.dataset.sweeps) > n, before);
}

test("a sweep's table and chart download as the native sweep's bytes, the chart drawn",
  async () => {
    const { page, context, problems } = await openPage();
    await page.selectOption('#axis-1-input', 'D');
    await page.fill('#axis-1-from', '4');
    await page.fill('#axis-1-to', '6');
    await page.fill('#axis-1-step', '0.05');
    await page.selectOption('#axis-2-input', 'Vs');
    await page.check('#axis-2-kind-list');
    await page.fill('#axis-2-list', '0, 12, 15');  // Vs = 0 faults: gaps in the curves
    await page.selectOption('#sweep-fields', 'report');
    await runSweep(page);
    const csv = await downloaded(page, '#download-csv');
    const svg = await downloaded(page, '#download-svg');
    const theirs = await native(['--fields=report', '--vary=D=4:6:0.05', '--vary=Vs=0,12,15']);
    assert.deepEqual(csv, theirs.csv);
    assert.deepEqual(svg, theirs.svg);
    // Vs = 0 faults at every D: said with the fault and its count.
    assert.equal(await page.textContent('#sweep-status'), '123 points: 82 computed, 41 ended in a'
      + ' fault (M6103 divide by zero: 41); the chart leaves those out.');
    // Drawn: the core's document inline, its curves on the page at a visible size.
    const drawn = await page.evaluate(() => {
      const chart = document.querySelector('#sweep-chart svg');
      const box = chart.getBoundingClientRect();
      const lines = [...chart.querySelectorAll('polyline')];
      return { width: box.width, height: box.height, curves: lines.length,
        points: lines.map((l) => l.points.numberOfItems) };
    });
    assert.ok(drawn.width > 300 && drawn.height > 200, JSON.stringify(drawn));
    // P/D and Ae/Ao for Vs = 12 and 15, each through the 41 values of D; Vs = 0 faults.
    assert.deepEqual(drawn.points, [41, 41, 41, 41], JSON.stringify(drawn));
    assert.equal(await page.locator('#sweep-table tbody tr').count(), 20);
    assert.match(await page.textContent('#sweep-table tbody tr:first-child'), /M6103/);
    assert.deepEqual(problems, []);
    await context.close();
  });

test('design limits on the page: the native solve\'s table and region chart, the limits counted',
  async () => {
    const { page, context, problems } = await openPage();
    await page.selectOption('#axis-1-input', 'N');
    await page.check('#axis-1-kind-range');
    await page.fill('#axis-1-from', '100');
    await page.fill('#axis-1-to', '140');
    await page.fill('#axis-1-step', '5');
    await page.selectOption('#axis-2-input', '');
    await page.check('#solve-on');
    await page.selectOption('#solve-input', 'D');
    await page.fill('#solve-for', 'PD>=0.9, AeAo<=0.8');
    await runSweep(page);
    assert.equal(await page.textContent('#sweep-status'), '9 limits found (lower: 9).');
    const theirs = await native(['--vary=N=100:140:5', '--solve=D=3:8', '--for=PD>=0.9',
      '--for=AeAo<=0.8', '--scan=1000']);
    assert.deepEqual(await downloaded(page, '#download-csv'), theirs.csv);
    assert.deepEqual(await downloaded(page, '#download-svg'), theirs.svg);
    assert.match(await page.textContent('#sweep-caption'), /^The admissible region: the values of D/);
    await page.locator('#sweep-section').screenshot({ path: join(shots, 'page-solve.png') });
    // Beyond the page's calculations: refused with the limit, the tab answering.
    await page.fill('#solve-scan', '1000000');
    await runSweep(page);
    assert.match(await page.textContent('#sweep-errors'), /at most 2000000 calculations/);
    assert.deepEqual(problems, []);
    await context.close();
  });

test("a sweep beyond the chart's 100000 points is refused with the sweep's message", async () => {
  const { page, context } = await openPage();
  await page.fill('#axis-1-from', '0');
  await page.fill('#axis-1-to', '100');
  await page.fill('#axis-1-step', '0.0001');
  await runSweep(page);
  assert.equal(await page.textContent('#sweep-errors'),
    'korventapsilum-sweep: --svg: the chart shows at most 100000 points (see --help)\n');
  assert.match(await page.textContent('#sweep-status'), /refused/);
  assert.equal(await page.isHidden('#sweep-figure'), true);
  assert.equal(await page.isDisabled('#download-csv'), true);
  await context.close();
});

test('a 10000-point sweep with its chart, run from the keyboard (time reported)', async () => {
  const { page, context } = await openPage();
  await page.selectOption('#axis-2-input', '');
  await page.fill('#axis-1-from', '1');
  await page.fill('#axis-1-to', '10.999');
  await page.fill('#axis-1-step', '0.001');
  const times = [];
  for (let i = 0; i < 5; ++i) {
    const before = Number(await page.getAttribute('body', 'data-sweeps'));
    await page.focus('#axis-1-step');
    await page.keyboard.press('Enter');  // the form is sent from any of its fields
    await page.waitForFunction((n) => Number(document.body.dataset.sweeps) > n, before);
    times.push(Number(await page.getAttribute('body', 'data-sweep-ms')));
  }
  assert.match(await page.textContent('#sweep-status'), /^10000 points computed\./);
  times.sort((a, b) => a - b);
  console.log(`10000-point sweep with its chart shown: median ${times[2].toFixed(0)} ms, ` +
    `slowest ${times[4].toFixed(0)} ms over 5 runs`);
  await context.close();
});
