// The WebAssembly library against the native build, under Node: every
// golden case (tests/golden/<group>/NAME.asm, read as the golden runner
// reads it) must give the exit code, console text and files its
// expectations hold, and every example, run by the native velk on disk and
// by the module in memory with the same options, must give the same exit
// code, console text and files, byte for byte.
//
// node compare.mjs --module DIR --velk PATH --root SOURCE_ROOT
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { createRequire } from 'node:module';
import { test } from 'node:test';
import assert from 'node:assert/strict';

import { loadVelk } from '../../web/src/velk.js';

function option(name) {
  const i = process.argv.indexOf(`--${name}`);
  if (i < 0 || i + 1 >= process.argv.length) throw new Error(`missing --${name}`);
  return path.resolve(process.argv[i + 1]);
}
const moduleDir = option('module');
const nativeVelk = option('velk');
const root = option('root');

const require = createRequire(import.meta.url);
const createVelk = require(path.join(moduleDir, 'velk_wasm.js'));
const velk = await loadVelk(createVelk, { wasmBinary: fs.readFileSync(path.join(moduleDir, 'velk_wasm.wasm')) });

// The first difference of two byte sequences, for the failure message.
function difference(what, want, got) {
  const a = Buffer.from(want);
  const b = Buffer.from(got);
  if (a.equals(b)) return null;
  let i = 0;
  while (i < a.length && i < b.length && a[i] === b[i]) i++;
  const around = (buf) => JSON.stringify(buf.subarray(Math.max(0, i - 40), i + 40).toString('latin1'));
  return `${what}: differs at byte ${i} (sizes ${a.length}, ${b.length})\n  want ${around(a)}\n  got  ${around(b)}`;
}

// ---- Golden cases ----

const goldenRoot = path.join(root, 'tests', 'golden');
const expectationExts = new Set(['.out', '.err', '.lst', '.exit', '.args', '.dos']);
const outputExts = ['.lst', '.bin', '.hex', '.s19', '.dbg'];

function groupFiles(dir) {
  const files = new Map();
  for (const name of fs.readdirSync(dir)) {
    const p = path.join(dir, name);
    if (!fs.statSync(p).isFile()) continue;
    const ext = path.extname(name);
    const stem = name.slice(0, name.length - ext.length);
    if (expectationExts.has(ext)) continue;
    if (path.extname(stem) === '.dos') continue;
    if (outputExts.includes(ext) && ext !== '.lst' && fs.existsSync(path.join(dir, `${stem}.asm`))) continue;
    files.set(name, fs.readFileSync(p));
  }
  return files;
}

function findCases(dir, found = []) {
  for (const entry of fs.readdirSync(dir, { withFileTypes: true })) {
    const p = path.join(dir, entry.name);
    if (entry.isDirectory()) findCases(p, found);
    else if (entry.name.endsWith('.asm')) found.push({ dir, name: entry.name.slice(0, -4) });
  }
  return found.sort((x, y) => path.join(x.dir, x.name).localeCompare(path.join(y.dir, y.name)));
}

function caseArgs(c) {
  const argsFile = path.join(c.dir, `${c.name}.args`);
  if (!fs.existsSync(argsFile)) return [`${c.name}.asm`];
  const first = fs.readFileSync(argsFile, 'latin1').split('\n')[0];
  return first.split(/[ \t\r\f\v]+/).filter((w) => w !== '');
}

function checkCase(c, files, dos, stem) {
  const r = velk.run(caseArgs(c), files, { dos });
  assert.equal(r.status, 0);
  const want = path.join(c.dir, stem);
  const problems = [];
  const wantExit = fs.existsSync(`${want}.exit`) ? parseInt(fs.readFileSync(`${want}.exit`, 'latin1'), 10) : 0;
  if (r.exit !== wantExit) problems.push(`${stem}: exit ${r.exit}, want ${wantExit}`);
  const compare = (ext, got) => {
    if (!fs.existsSync(want + ext)) return;
    const d = difference(stem + ext, fs.readFileSync(want + ext), got ?? new Uint8Array());
    if (d) problems.push(d);
  };
  compare('.out', r.out);
  compare('.err', r.err);
  const base = dos ? c.name.toLowerCase() : c.name;
  for (const ext of outputExts) compare(ext, r.files.get(base + ext));
  return problems;
}

const cases = findCases(goldenRoot);
test(`golden cases (${cases.length})`, () => {
  assert.ok(cases.length > 0, `no golden cases under ${goldenRoot}`);
  const problems = [];
  for (const c of cases) {
    const files = groupFiles(c.dir);
    const dosOnly = fs.existsSync(path.join(c.dir, `${c.name}.dos`));
    problems.push(...checkCase(c, files, dosOnly, c.name));
    const hasDos = fs.readdirSync(c.dir).some((n) => n.startsWith(`${c.name}.dos.`));
    if (!dosOnly && hasDos) problems.push(...checkCase(c, files, true, `${c.name}.dos`));
  }
  assert.deepEqual(problems, []);
});

// ---- Examples, against the native program ----

const exampleDir = path.join(root, 'examples');
const examples = fs.readdirSync(exampleDir).filter((n) => n.endsWith('.asm')).sort();
// Each example at the level it is written for and with the options the page
// offers, in each output format, and with an error the level brings.
const optionSets = [
  [],
  ['-x', '-l', '-t', '-u', '-c', '-g'],
  ['-x4', '-s2', '-l', '-m', '-n', '-z', '-t'],
  ['-x3', '-s1', '-i', '-DDEBUG=2', '-l', '-cc', '-w131'],
  ['-x', '-g', '-s2', '-lout.lst', '-oout.hex'],
];

for (const example of examples) {
  test(`example ${example}`, () => {
    const source = fs.readFileSync(path.join(exampleDir, example));
    const problems = [];
    for (const options of optionSets) {
      const args = [...options, example];
      const work = fs.mkdtempSync(path.join(os.tmpdir(), 'velk-wasm-'));
      try {
        fs.writeFileSync(path.join(work, example), source);
        let exit = 0;
        let stdout;
        let stderr = Buffer.alloc(0);
        try {
          stdout = execFileSync(nativeVelk, args, { cwd: work, stdio: ['ignore', 'pipe', 'pipe'] });
        } catch (e) {
          if (typeof e.status !== 'number') throw e;
          exit = e.status;
          stdout = e.stdout;
          stderr = e.stderr;
        }
        const r = velk.run(args, { [example]: source });
        const label = args.join(' ');
        if (r.exit !== exit) problems.push(`${label}: exit ${r.exit}, native ${exit}`);
        for (const d of [difference(`${label}: stdout`, stdout, r.out), difference(`${label}: stderr`, stderr, r.err)])
          if (d) problems.push(d);
        const written = fs.readdirSync(work).filter((n) => n !== example).sort();
        const got = [...r.files.keys()].sort();
        if (JSON.stringify(written) !== JSON.stringify(got))
          problems.push(`${label}: files ${JSON.stringify(got)}, native ${JSON.stringify(written)}`);
        for (const name of written) {
          const d = difference(`${label}: ${name}`, fs.readFileSync(path.join(work, name)), r.files.get(name) ?? []);
          if (d) problems.push(d);
        }
      } finally {
        fs.rmSync(work, { recursive: true, force: true });
      }
    }
    assert.deepEqual(problems, []);
  });
}
