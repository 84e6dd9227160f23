// The page in a real browser: Debian's Chromium, headless, driven by playwright-core, the page
// served by a static server started here on a loopback port. The worked example's report file
// downloads as the stored bytes, Vs = 0 in the form shows the M6103 report, axe-core finds no
// accessibility violation, the page fits a phone's width; screenshots at a desktop's and a
// phone's width are left in KORV_SCREENSHOT_DIR, and the time of a recomputation is reported.
import assert from 'node:assert/strict';
import { readFile, mkdir } from 'node:fs/promises';
import http from 'node:http';
import { createRequire } from 'node:module';
import { extname, join, normalize } from 'node:path';
import { after, before, test } from 'node:test';
import { chromium } from 'playwright-core';

const site = process.env.KORV_WEB_DIR;
const source = process.env.KORV_SOURCE_DIR;
const shots = process.env.KORV_SCREENSHOT_DIR;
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
  const deck = await page.inputValue('#deck-text');
  assert.match(deck.split('\n')[11], /^0$/);
  await context.close();
});

test('axe-core finds no accessibility violation', async () => {
  const { page, context } = await openPage();
  await page.addScriptTag({ path: require.resolve('axe-core/axe.min.js') });
  const result = await page.evaluate(() => window.axe.run());
  assert.deepEqual(result.violations.map((v) => `${v.id}: ${v.help}`), []);
  await context.close();
});

test("the page fits a phone's width and is usable by keyboard", async () => {
  const { page, context } = await openPage({ width: 390, height: 844 });
  const overflow = await page.evaluate(
    () => document.documentElement.scrollWidth - document.documentElement.clientWidth);
  assert.ok(overflow <= 0, `wider than the screen by ${overflow} px`);
  await page.screenshot({ path: join(shots, 'page-phone.png'), fullPage: true });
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
  for (let i = 0; i < 100; ++i) {
    await page.fill('#in-N', String(100 + i));
    times.push(Number(await page.getAttribute('body', 'data-compute-ms')));
  }
  times.sort((a, b) => a - b);
  console.log(`recompute after an edit: median ${times[50].toFixed(2)} ms, ` +
    `slowest ${times[99].toFixed(2)} ms over 100 edits`);
  await context.close();
});
