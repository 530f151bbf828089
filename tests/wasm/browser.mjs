// The page in a real browser: Debian's Chromium, headless, driven by
// playwright-core, loads the built site from a static server on the
// loopback address, and is used as a person would: type a program with an
// error, read the report under its line, fix it, read the listing's bytes,
// run it, read a register and a memory cell, and open the shared link in a
// fresh page. Then the page's own benchmark is run and its figures printed
// (they are not asserted here).
//
// node browser.mjs --site DIR --chromium PATH [--npm WEB_DIR]
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';
import { createRequire } from 'node:module';
import { test, after, before } from 'node:test';
import assert from 'node:assert/strict';

function option(name, fallback) {
  const i = process.argv.indexOf(`--${name}`);
  if (i >= 0 && i + 1 < process.argv.length) return path.resolve(process.argv[i + 1]);
  if (fallback !== undefined) return fallback;
  throw new Error(`missing --${name}`);
}
const site = option('site');
const chromium = option('chromium');
const webDir = option('npm', path.resolve(path.dirname(new URL(import.meta.url).pathname), '../../web'));
const { chromium: launcher } = createRequire(path.join(webDir, 'package.json'))('playwright-core');

const types = { '.html': 'text/html', '.js': 'text/javascript', '.css': 'text/css', '.wasm': 'application/wasm' };
const server = http.createServer((req, res) => {
  const name = decodeURIComponent(new URL(req.url, 'http://x').pathname).replace(/^\/+/, '') || 'index.html';
  const file = path.join(site, path.normalize(name));
  if (!file.startsWith(site) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
    res.writeHead(404).end();
    return;
  }
  res.writeHead(200, { 'content-type': types[path.extname(file)] ?? 'application/octet-stream' });
  fs.createReadStream(file).pipe(res);
});
let browser;
let base;

before(async () => {
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  base = `http://127.0.0.1:${server.address().port}/`;
  browser = await launcher.launch({ executablePath: chromium, headless: true, args: ['--no-sandbox'] });
});
after(async () => {
  await browser?.close();
  server.close();
});

async function openPage(url) {
  const page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(url);
  await page.waitForSelector('body[data-ready="1"]', { timeout: 20000 });
  return { page, errors };
}

async function typeProgram(page, text) {
  await page.click('.cm-content');
  await page.keyboard.press('Control+A');
  await page.keyboard.press('Delete');
  // Typed line by line as a person would (the editor indents nothing).
  await page.keyboard.type(text, { delay: 0 });
}

const withError = [
  '        org 0',
  'start:  ld a,42',
  '        ld b,300',
  '        ld (value),a',
  '        halt',
  'value:  db 0',
  '',
].join('\n');

test('the page: errors as you type, the listing, Run, a shared link', async () => {
  const { page, errors } = await openPage(base);
  // It opens with hello.asm assembled.
  assert.match(await page.textContent('#tab-listing'), /0100 : 0e09 .*start:\s+ld\s+c,print/);

  await page.selectOption('#level', '2');
  await typeProgram(page, withError);
  // Reports come and go while the program is typed; the last one stays.
  await page.waitForFunction(() => {
    const all = document.querySelectorAll('.velk-diagnostic');
    return all.length === 1 && all[0].dataset.line === '3';
  }, null, { timeout: 5000 });
  const marker = page.locator('.velk-diagnostic');
  assert.match(await marker.textContent(), /^error \d+: Value not within allowed range$/);

  // The fix: ld b,30.
  await typeProgram(page, withError.replace('ld b,300', 'ld b,30'));
  await page.waitForFunction(() => document.querySelector('#tab-listing').textContent.includes('ld b,30\n'), null,
    { timeout: 5000 });
  assert.equal(await page.locator('.velk-diagnostic').count(), 0);
  const listing = await page.textContent('#tab-listing');
  assert.match(listing, /0000 : 3e2a .*start:\s+ld a,42/);
  assert.match(listing, /0002 : 061e .*ld b,30/);
  assert.match(listing, /0004 : 320800 .*ld \(value\),a/);

  // Run: a = 42, the cell at 0008 holds it, halted.
  await page.click('#tabs button[data-tab="run"]');
  await page.click('#run-go');
  assert.match(await page.textContent('#run-state'), /^Halted after 4 steps, 31 T-states/);
  assert.equal((await page.textContent('#reg-af')).slice(0, 2), '2A');
  assert.equal((await page.textContent('#reg-bc')).slice(0, 2), '1E');
  await page.fill('#mem-address', '0000');
  assert.match(await page.textContent('#memory'), /^0000 : 3E 2A 06 1E 32 08 00 76 2A /);

  // Share, and open the link in a fresh page.
  await page.click('#share');
  await page.waitForFunction(() => document.querySelector('#share-link').value !== '');
  const link = await page.inputValue('#share-link');
  assert.match(link, /#.*src=/);
  const fresh = await openPage(link);
  const text = await fresh.page.evaluate(() => window.velkPage.source());
  assert.equal(text, withError.replace('ld b,300', 'ld b,30'));
  assert.equal(await fresh.page.inputValue('#level'), '2');
  assert.match(await fresh.page.textContent('#tab-listing'), /0002 : 061e/);
  assert.deepEqual([...errors, ...fresh.errors], []);
});

test('stepping, a breakpoint and the current line', async () => {
  const { page } = await openPage(base);
  await page.selectOption('#examples', 'multiply.asm');
  await page.waitForFunction(() => document.querySelector('#tab-listing').textContent.includes('multiply.asm'));
  await page.click('#tabs button[data-tab="run"]');
  await page.click('#run-step');
  assert.match(await page.textContent('#run-line'), /^multiply\.asm:7: ld a,\(factor1\)/);
  // A breakpoint on "ld (product),hl" (line 12): the run stops there.
  await page.locator('.cm-lineNumbers .cm-gutterElement', { hasText: /^12$/ }).click();
  await page.click('#run-go');
  assert.match(await page.textContent('#run-state'), /a breakpoint/);
  assert.match(await page.textContent('#run-line'), /^multiply\.asm:12: ld \(product\),hl/);
  assert.equal(await page.textContent('#reg-hl'), (123 * 45).toString(16).toUpperCase().padStart(4, '0'));
  // Z180 code does not run; the button says why.
  await page.selectOption('#level', '4');
  await page.waitForFunction(() => document.querySelector('#run-go').disabled);
  assert.match(await page.textContent('#run-why'), /Z180 code does not run here/);
});

test('the debugger\'s and the machines\' files', async () => {
  const { page, errors } = await openPage(base);
  // hello.asm lies at 0x100, in the Spectrum's ROM: the snapshot says why not.
  await page.click('#downloads button[data-download="hello.sna"]');
  assert.equal(await page.textContent('#status'), "Can't write hello.sna: code outside 4000h-FFFFh.");
  await page.selectOption('#examples', 'zx_primes.asm');
  await page.waitForSelector('#downloads button[data-download="zx_primes.sna"]');
  const fetched = async (name) => {
    const [download] = await Promise.all([page.waitForEvent('download'),
      page.click(`#downloads button[data-download="${name}"]`)]);
    return fs.readFileSync(await download.path());
  };
  // A 27-byte header and the 48 KiB from 4000h; the SLD's first line.
  assert.equal((await fetched('zx_primes.sna')).length, 27 + 49152);
  assert.equal((await fetched('zx_primes.sld')).toString('latin1').split('\n')[0], '|SLD.data.version|1');
  assert.deepEqual(errors, []);
});

test('the page\'s benchmark (figures printed, not asserted)', async () => {
  const { page } = await openPage(base);
  const figures = await page.evaluate(() => window.velkPage.runBenchmark());
  for (const f of figures) console.log(`# ${f.name}: ${f.value} (limit ${f.limit}${f.ok ? '' : ', over'})`);
  assert.equal(figures.length, 5);
});
