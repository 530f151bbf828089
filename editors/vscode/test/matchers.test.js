'use strict';
// The problem matchers of package.json over VELK's reports: the fixed
// report lines of tests/editors/fixtures, and, when VELK_CAPTURES names a
// directory written by tests/editors/capture.sh, what the assemblers
// printed for the error cases of tests/editors/cases, both streams in one
// as a task's terminal gets them: the progress text of standard error ends
// in a carriage return, so a report may follow it on the same line.

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const path = require('path');
const { spawnSync } = require('child_process');
const { collect } = require('./problem-collector');

const manifest = require('../package.json');
const testsDir = path.resolve(__dirname, '..', '..', '..', 'tests', 'editors');
const captures = process.env.VELK_CAPTURES;
const velk = process.env.VELK_BIN;

const matcherNamed = (name) => {
  const m = manifest.contributes.problemMatchers.find((x) => x.name === name);
  assert.ok(m, `no problem matcher ${name}`);
  return m;
};
const sets = {
  velk: ['velk', 'velk-warning', 'velk-undefined'].map(matcherNamed),
  gnu: [matcherNamed('velk-gnu')],
  vc: [matcherNamed('velk-vc')],
};
const everyMatcher = manifest.contributes.problemMatchers;

// What the Problems panel should show for a case in a report form: every
// report that names a file, at the place the one-line forms give when it
// differs, the macro named after the text in the one-line forms.
function expectedProblems(entries, form) {
  return entries
    .filter((e) => e.file !== null)
    .map((e) => ({
      file: form !== 'velk' && e.one_line ? e.one_line.file : e.file,
      line: form !== 'velk' && e.one_line ? e.one_line.line : e.line,
      severity: e.type,
      message: e.macro && form !== 'velk' ? `${e.text} (in macro ${e.macro})` : e.text,
      column: null, // no report names a column: the whole line is marked
    }));
}

function found(matchers, text) {
  return collect(matchers, text).map(({ file, line, severity, message, column }) => ({
    file,
    line,
    severity,
    message,
    column: column === undefined ? null : column,
  }));
}

// The matchers read the text as one line per line feed (a carriage return
// inside a line), and as VS Code's line decoder splits it, at a lone
// carriage return as well.
function checkOutput(text, form, entries, name = form) {
  const wanted = expectedProblems(entries, form);
  for (const lines of [text, text.replace(/\r(?!\n)/g, '\n')]) {
    assert.deepEqual(found(sets[form], lines), wanted, name);
    // All matchers in one task find the same: no form is read by another's matcher.
    assert.deepEqual(found(everyMatcher, lines), wanted, name);
    for (const other of Object.keys(sets).filter((f) => f !== form)) {
      assert.deepEqual(found(sets[other], lines), [], `${other} matchers read ${name}`);
    }
  }
}

test('matchers read the report fixtures of each form', () => {
  const expected = JSON.parse(fs.readFileSync(path.join(testsDir, 'fixtures', 'expected.json'), 'utf8'))['e.asm'];
  for (const form of Object.keys(sets)) {
    const text = fs.readFileSync(path.join(testsDir, 'fixtures', `${form}.txt`), 'utf8');
    checkOutput(text, form, expected);
  }
});

test('file names with drive letters, colons, parentheses and blanks', () => {
  const cases = [
    ['gnu', 'C:\\src\\e.asm:12: error: Syntax error.', { file: 'C:\\src\\e.asm', line: 12 }],
    ['gnu', 'a:b.asm:3: warning: Probably unintended NOP.', { file: 'a:b.asm', line: 3, severity: 'warning' }],
    ['gnu', 'my dir/e.asm:4: error: Invalid mnemonic.', { file: 'my dir/e.asm', line: 4 }],
    ['vc', 'x(1).asm(7) : error: Syntax error.', { file: 'x(1).asm', line: 7 }],
    ['vc', 'C:\\my dir\\e.asm(8) : error: Syntax error.', { file: 'C:\\my dir\\e.asm', line: 8 }],
    ['velk', '3: nop\n"my dir/e,1.asm",3 : Syntax error.', { file: 'my dir/e,1.asm', line: 3 }],
    ['velk', 'File my dir/e.asm, Line 9 : Undefined label x', { file: 'my dir/e.asm', line: 9 }],
    // after the progress text, which ends in a carriage return
    ['velk', 'Reading line   300\rFile e.asm, Line 9 : Undefined label x', { file: 'e.asm', line: 9 }],
    ['velk', 'Reading line   100\rReading line   200\r3: nop\n"e.asm",3 : Syntax error.', { file: 'e.asm', line: 3 }],
    ['gnu', 'Reading line   100\re.asm:4: error: Invalid mnemonic.', { file: 'e.asm', line: 4 }],
    ['vc', 'Reading line   100\re.asm(4) : error: Invalid mnemonic.', { file: 'e.asm', line: 4 }],
  ];
  for (const [form, text, want] of cases) {
    const [problem, ...rest] = found(sets[form], text);
    assert.equal(rest.length, 0, text);
    assert.ok(problem, `no problem in ${text}`);
    assert.deepEqual({ file: problem.file, line: problem.line }, { file: want.file, line: want.line }, text);
    assert.equal(problem.severity, want.severity || 'error', text);
  }
});

test('lines that are not reports give no problem', () => {
  const lines = [
    'VELK Assembler for i8080 [1.42].  Copyright (c) VELK developers',
    '9 lines read, 4 errors in pass 1.',
    'Can\'t open source file missing.asm.s.',
    '12: ld a,b',
    'Reading line   100',
    'Reading line   100\rReading line   200\r300 lines read, 3 errors in pass 1.',
    '"e.asm",5 : Syntax error.', // a location line without its echo line
  ];
  assert.deepEqual(found(everyMatcher, lines.join('\n')), []);
});

test('matchers read what the assemblers print for the error cases', { skip: !captures && 'VELK_CAPTURES not set' }, () => {
  const expected = JSON.parse(fs.readFileSync(path.join(testsDir, 'cases', 'expected.json'), 'utf8'));
  for (const [source, entries] of Object.entries(expected)) {
    const name = source.replace(/\.asm$/, '');
    for (const [file, form] of [['velk', 'velk'], ['gnu', 'gnu'], ['vc', 'vc'], ['dos-gnu', 'gnu']]) {
      const text = fs.readFileSync(path.join(captures, `${name}.${file}.txt`), 'utf8');
      assert.ok(text.includes('VELK Assembler'), `${name}.${file}.txt holds no run`);
      checkOutput(text, form, entries, `${name}.${file}.txt`);
    }
  }
});

// The tasks of the extension's README as a shell task runs them, in the
// folder of the cases, the terminal getting both streams of the shell.
test('the README\'s tasks give every problem, without the progress text', {
  skip: process.platform === 'win32' || ((!captures || !velk || path.basename(velk) !== 'velk') && 'VELK_CAPTURES or VELK_BIN not set'),
}, () => {
  const readme = fs.readFileSync(path.join(__dirname, '..', 'README.md'), 'utf8');
  const block = [...readme.matchAll(/```json\n([\s\S]*?)```/g)].map((m) => m[1]).find((text) => text.includes('"tasks"'));
  const { tasks } = JSON.parse(block);
  assert.equal(tasks.length, 2);
  const expected = JSON.parse(fs.readFileSync(path.join(testsDir, 'cases', 'expected.json'), 'utf8'));
  const env = { ...process.env, PATH: `${path.dirname(velk)}${path.delimiter}${process.env.PATH}` };
  for (const task of tasks) {
    assert.equal(task.type, 'shell', task.label);
    const matchers = [].concat(task.problemMatcher).map((name) => matcherNamed(name.replace(/^\$/, '')));
    const form = task.command.includes('--error-format=gnu') ? 'gnu' : 'velk';
    for (const [source, entries] of Object.entries(expected)) {
      const command = task.command.split('${relativeFile}').join(source);
      const run = spawnSync('/bin/sh', ['-c', `(${command}) 2>&1`], { cwd: path.join(captures, 'src'), env, encoding: 'utf8' });
      assert.ok(run.stdout.includes('VELK Assembler'), `${command}: ${run.stdout}`);
      assert.ok(!run.stdout.includes('Reading line'), `${command} shows the progress text`);
      assert.deepEqual(found(matchers, run.stdout), expectedProblems(entries, form), `${task.label}: ${source}`);
    }
  }
});
