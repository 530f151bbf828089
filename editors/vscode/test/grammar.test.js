'use strict';
// The TextMate grammar: generated from the assembler's own tables, every
// keyword and operand word highlighted, a table of lines with the scope of
// each kind of token, and the examples and end-to-end sources read without
// a fault.

const test = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const path = require('path');
const { tokenize, scopeOf } = require('./tokenize');
const { readTables, repoRoot } = require('../tools/tables');
const { grammarText, grammarPath } = require('../tools/make-grammar');

const tables = readTables();

async function scopesIn(source, fragments) {
  const { lines } = await tokenize(source);
  return fragments.map(([fragment, nth]) => scopeOf(lines[0], source, fragment, nth));
}

test('the grammar file is the one generated from the keyword table and the operand grammar', () => {
  assert.equal(fs.readFileSync(grammarPath, 'utf8'), grammarText(tables), 'run: node tools/make-grammar.js');
});

test('the tables hold every mnemonic and every reserved operand word', () => {
  assert.equal(tables.rows.length, 119);
  assert.equal(tables.words.length, 45);
  const known = [...tables.registers, ...tables.conditions, ...tables.operators, ...tables.structWords];
  assert.deepEqual([...new Set(known)].sort(), [...tables.words].sort());
  assert.ok(tables.registers.includes('ixh') && tables.registers.includes('af'));
  assert.ok(tables.conditions.includes('nv') && tables.conditions.includes('c'));
  assert.deepEqual(tables.operators, ['hi', 'lo']);
});

const scopeOfKind = {
  instruction: 'keyword.mnemonic.velk',
  conditional: 'keyword.control.conditional.velk',
  macro: 'keyword.control.macro.velk',
  import: 'keyword.control.import.velk',
  data: 'keyword.directive.data.velk',
  directive: 'keyword.directive.velk',
};

test('every row of the keyword table is highlighted as what it is, in any case', async () => {
  for (const row of tables.rows) {
    const want = row.level ? `keyword.mnemonic.${row.level}.velk` : scopeOfKind[row.kind];
    for (const name of [row.name, row.name.toUpperCase()]) {
      for (const line of [`        ${name}`, `lbl:    ${name} x`, `lbl ${name}`]) {
        const [got] = await scopesIn(line, [[name]]);
        // `set` after a label and without a comma is the assignment.
        const expected = row.name === 'set' && line.startsWith('lbl') ? 'keyword.directive.velk' : want;
        if (row.name === 'macro' && line.startsWith('lbl')) continue; // a definition, checked below
        assert.equal(got, expected, `${line}`);
      }
    }
  }
  // A few rows by name, so that a wrong classification cannot pass.
  const known = [
    ['ld', 'keyword.mnemonic.velk'], ['ldir', 'keyword.mnemonic.z80.velk'], ['exx', 'keyword.mnemonic.z80.velk'],
    ['slp', 'keyword.mnemonic.z180.velk'], ['mlt', 'keyword.mnemonic.z180.velk'], ['in0', 'keyword.mnemonic.z180.velk'],
    ['rim', 'keyword.mnemonic.i8085.velk'], ['db', 'keyword.directive.data.velk'], ['defs', 'keyword.directive.data.velk'],
    ['if', 'keyword.control.conditional.velk'], ['exitm', 'keyword.control.macro.velk'],
    ['include', 'keyword.control.import.velk'], ['org', 'keyword.directive.velk'], ['end', 'keyword.directive.velk'],
  ];
  for (const [name, scope] of known) assert.equal((await scopesIn(`        ${name}`, [[name]]))[0], scope, name);
});

test('every register and condition name of the operand grammar is highlighted in operands', async () => {
  for (const r of tables.registers) {
    assert.equal((await scopesIn(`        push ${r}`, [[r, -1]]))[0], 'variable.language.register.velk', r);
  }
  for (const c of tables.conditions) {
    for (const line of [`        jp ${c},x`, `        ret ${c}`, `        call ${c.toUpperCase()},x`]) {
      const name = line.includes(`${c.toUpperCase()},`) ? c.toUpperCase() : c;
      // the occurrence after the mnemonic
      const mnemonic = line.match(/^ +\w+ /)[0];
      const before = mnemonic.split(name).length - 1;
      assert.equal((await scopesIn(line, [[name, before]]))[0], 'keyword.control.condition.velk', line);
    }
  }
});

// [line, fragment, scope, occurrence]
const lines = [
  // comments
  ['* a comment line', '* a comment line', 'comment.line.asterisk.velk'],
  ['        nop ; done', ' done', 'comment.line.semicolon.velk'],
  ['        nop ; done', ';', 'punctuation.definition.comment.velk'],
  ['        db "a;b" ; c', 'a;b', 'string.quoted.double.velk'],
  ['        db "a;b" ; c', ' c', 'comment.line.semicolon.velk'],
  ["        ex af,af' ; swap", ' swap', 'comment.line.semicolon.velk'],
  // labels, assignments, statements
  ['start:  di', 'start', 'entity.name.label.velk'],
  ['start:  di', ':', 'punctuation.separator.label.velk'],
  ['start:  di', 'di', 'keyword.mnemonic.velk'],
  ['loop    djnz loop', 'loop', 'entity.name.label.velk'],
  ['loop    djnz loop', 'loop', 'variable.other.symbol.velk', 1],
  ['lbl:nop', 'nop', 'keyword.mnemonic.velk'],
  ['alone', 'alone', 'entity.name.label.velk'],
  ['.loc?1: nop', '.loc?1', 'entity.name.label.velk'],
  ['size = 4*2', 'size', 'entity.name.constant.velk'],
  ['size = 4*2', '=', 'keyword.operator.assignment.velk'],
  ['size = 4*2', '*', 'keyword.operator.arithmetic.velk'],
  ['ula      equ 0xFE', 'ula', 'entity.name.constant.velk'],
  ['ula      equ 0xFE', 'equ', 'keyword.directive.velk'],
  ['v set 5', 'set', 'keyword.directive.velk'],
  ['x: set 1,a', 'set', 'keyword.mnemonic.velk'],
  ['        copy 1,2', 'copy', 'entity.name.function.macro.call.velk'],
  // registers, conditions, symbols
  ["        ex af,af'", 'af', 'variable.language.register.velk'],
  ["        ex af,af'", "af'", 'variable.language.register.velk'],
  ["        db xaf'", "'", 'invalid.illegal.unterminated-string.velk'],
  ['        jr c,skip', 'c', 'keyword.control.condition.velk'],
  ['        ret c', 'c', 'keyword.control.condition.velk'],
  ['        ld c,a', 'c', 'variable.language.register.velk'],
  ['        jp (ix)', 'ix', 'variable.language.register.velk'],
  ['        ld a,(iy+3)', 'iy', 'variable.language.register.velk'],
  ['        ld a,[hl]', '[', 'punctuation.section.brackets.velk'],
  ['        ld xh,1', 'xh', 'variable.language.register.velk'],
  ['        ld a,cnt', 'cnt', 'variable.other.symbol.velk'],
  ['        ld a,ld', 'ld', 'variable.other.symbol.velk', 1],
  ['        if __Z180__', '__Z180__', 'support.constant.cpu.velk'],
  ['        if __Z80X__ && __8085__', '__8085__', 'support.constant.cpu.velk'],
  // numbers in every notation, and what is not a number
  ['        db 0x1F', '0x1F', 'constant.numeric.hex.velk'],
  ['        db 00x1F', '00x1F', 'constant.numeric.hex.velk'],
  ['        db 0b101', '0b101', 'constant.numeric.binary.velk'],
  ['        db %101', '%101', 'constant.numeric.binary.velk'],
  ['        db 2#101', '2#101', 'constant.numeric.radix.velk'],
  ['        db 16#ff', '16#ff', 'constant.numeric.radix.velk'],
  ['        db 36#zz', '36#zz', 'constant.numeric.radix.velk'],
  ['        db @17', '@17', 'constant.numeric.octal.velk'],
  ['        db #1F', '#1F', 'constant.numeric.hex.velk'],
  ['        db $1F', '$1F', 'constant.numeric.hex.velk'],
  ['        db $a', '$a', 'constant.numeric.hex.velk'],
  ['        db 017', '017', 'constant.numeric.decimal.velk'],
  ['        db 12h', '12h', 'invalid.illegal.numeric.velk'],
  ['        db 0FFh', '0FFh', 'invalid.illegal.numeric.velk'],
  ['        db 0X1F', '0X1F', 'invalid.illegal.numeric.velk'],
  ['        db 1x', '1x', 'invalid.illegal.numeric.velk'],
  ['        db 5b', '5b', 'invalid.illegal.numeric.velk'],
  ['        db 37#5', '37#5', 'invalid.illegal.numeric.radix.velk'],
  ['        db 1#7', '1#7', 'invalid.illegal.numeric.radix.velk'],
  // $, * and % by what comes before them
  ['        jr $+2', '$', 'variable.language.location-counter.velk'],
  ['        ld a,*', '*', 'variable.language.location-counter.velk'],
  ['        dw *+2, 2*3, $*2, * * 2', '*', 'variable.language.location-counter.velk', 0],
  ['        dw *+2, 2*3, $*2, * * 2', '*', 'keyword.operator.arithmetic.velk', 1],
  ['        dw *+2, 2*3, $*2, * * 2', '*', 'keyword.operator.arithmetic.velk', 2],
  ['        dw *+2, 2*3, $*2, * * 2', '*', 'variable.language.location-counter.velk', 3],
  ['        dw *+2, 2*3, $*2, * * 2', '*', 'keyword.operator.arithmetic.velk', 4],
  ['        ld a,x % 3', '%', 'keyword.operator.arithmetic.velk'],
  ['        ld a,x%3', '%', 'keyword.operator.arithmetic.velk'],
  ['        ld a,(x) %11', '%', 'keyword.operator.arithmetic.velk'],
  ['        ld a,$ %11', '%', 'keyword.operator.arithmetic.velk'],
  ["        ld a,'a' %2", '%', 'keyword.operator.arithmetic.velk'],
  ['        ld a,7 %2', '%', 'keyword.operator.arithmetic.velk'],
  ['        ld a,(%11)', '%11', 'constant.numeric.binary.velk'],
  ['        ld a,1+%11', '%11', 'constant.numeric.binary.velk'],
  ['        ld a,1 + %11', '%11', 'constant.numeric.binary.velk'],
  ['        ld a,hi %1000000000', '%1000000000', 'constant.numeric.binary.velk'],
  ['        ld a,hi %1000000000', 'hi', 'keyword.operator.word.velk'],
  ['        ld a,LO *', '*', 'variable.language.location-counter.velk'],
  // operators
  ['        if a1 << 2 >= b1', '<<', 'keyword.operator.bitwise.shift.velk'],
  ['        if a1 << 2 >= b1', '>=', 'keyword.operator.comparison.velk'],
  ['        if a1 != 2 && !b1 || ~c1 ^ d1 | e1 & f1', '!=', 'keyword.operator.comparison.velk'],
  ['        if a1 != 2 && !b1 || ~c1 ^ d1 | e1 & f1', '&&', 'keyword.operator.logical.velk'],
  ['        if a1 != 2 && !b1 || ~c1 ^ d1 | e1 & f1', '!', 'keyword.operator.logical.velk', 1],
  ['        if a1 != 2 && !b1 || ~c1 ^ d1 | e1 & f1', '||', 'keyword.operator.logical.velk'],
  ['        if a1 != 2 && !b1 || ~c1 ^ d1 | e1 & f1', '~', 'keyword.operator.bitwise.velk'],
  ['        if a1 != 2 && !b1 || ~c1 ^ d1 | e1 & f1', '^', 'keyword.operator.bitwise.velk'],
  ['        if a1 != 2 && !b1 || ~c1 ^ d1 | e1 & f1', '&', 'keyword.operator.bitwise.velk', 2],
  ['        if x = 2', '=', 'keyword.operator.comparison.velk'],
  // strings, escapes, and strings taken as written
  ["        db 'it''s'", 'it', 'string.quoted.single.velk'],
  ["        db 'it''s'", 's', 'string.quoted.single.velk'],
  ['        db "a\\x41\\n\\65\\q\\x"', '\\x41', 'constant.character.escape.velk'],
  ['        db "a\\x41\\n\\65\\q\\x"', '\\n', 'constant.character.escape.velk'],
  ['        db "a\\x41\\n\\65\\q\\x"', '\\65', 'constant.character.escape.velk'],
  ['        db "a\\x41\\n\\65\\q\\x"', '\\q', 'constant.character.escape.velk'],
  ['        db "a\\x41\\n\\65\\q\\x"', '\\x', 'constant.character.escape.velk', 1],
  ["        ld a,'\\''", '\\', 'constant.character.escape.velk'],
  ['        db "open', '"open', 'invalid.illegal.unterminated-string.velk'],
  ["        ld a,''", "'", 'punctuation.definition.string.begin.velk'],
  ['        include "sub\\new.asm"', 'sub\\new.asm', 'string.quoted.double.velk'],
  ['        title "a\\tb"', 'a\\tb', 'string.quoted.double.velk'],
  ["        cmap 'a\\n', 1", "a\\n", 'string.quoted.single.velk'],
  // characters the assembler refuses
  ['        ld a,`', '`', 'invalid.illegal.character.velk'],
  ['        ld a,\\1', '\\', 'invalid.illegal.character.velk'],
  ['        db 1 ; ünïcode', ' ünïcode', 'comment.line.semicolon.velk'],
  ['        db ü', 'ü', 'invalid.illegal.character.velk'],
];

test('a table of lines gives each kind of token its scope', async () => {
  for (const [line, fragment, scope, nth = 0] of lines) {
    const [got] = await scopesIn(line, [[fragment, nth]]);
    assert.equal(got, scope, `${JSON.stringify(fragment)} #${nth} in ${JSON.stringify(line)}`);
  }
});

// The tricky lines of tests/editors/highlight.json, shared with the Vim
// syntax test: each token in a scope of its kind (in VS Code's kind where
// the table gives one: the grammar cannot tell, the server's semantic
// tokens colour those).
test('the shared table of tricky lines: every token in a scope of its kind', async () => {
  const table = JSON.parse(fs.readFileSync(path.join(repoRoot, 'tests', 'editors', 'highlight.json'), 'utf8'));
  const blocks = [
    ...table.lines.map((l) => ({ lines: [l.line], tokens: l.tokens.map((t) => [0, ...t]) })),
    ...table.blocks,
  ];
  for (const block of blocks) {
    const { lines: tokens } = await tokenize(block.lines.join('\n'));
    for (const [index, fragment, kind, nth = 0, vscodeKind] of block.tokens) {
      const scopes = table.kinds[vscodeKind || kind].vscode;
      const got = scopeOf(tokens[index], block.lines[index], fragment, nth);
      assert.ok(scopes.includes(got), `${JSON.stringify(fragment)} #${nth} in ${JSON.stringify(block.lines[index])}: ${JSON.stringify(got)}, not ${vscodeKind || kind}`);
    }
  }
});

// [source lines, [line index, fragment, scope, occurrence]...]
const blocks = [
  [
    [
      'copy    macro src, dst   ; two parameters',
      '        local tmp, tmp2',
      'tmp\\?:  ld a,\\1',
      '        db "\\1\\n", \'\\2\'',
      '        jp nz,tmp\\?',
      '* comment in a body',
      '        endm',
      '        ld a,"\\1"',
    ],
    [
      [0, 'copy', 'entity.name.function.macro.velk'],
      [0, 'macro', 'keyword.control.macro.velk'],
      [0, 'src', 'variable.parameter.macro.velk'],
      [0, 'dst', 'variable.parameter.macro.velk'],
      [0, ' two parameters', 'comment.line.semicolon.velk'],
      [1, 'local', 'keyword.control.macro.velk'],
      [1, 'tmp2', 'variable.other.local.velk'],
      [2, 'tmp', 'entity.name.label.velk'],
      [2, '\\?', 'variable.parameter.macro.velk'],
      [2, 'ld', 'keyword.mnemonic.velk'],
      [2, '\\1', 'variable.parameter.macro.velk'],
      [3, '\\1', 'variable.parameter.macro.velk'],
      [3, '\\n', 'constant.character.escape.velk'],
      [3, '\\2', 'variable.parameter.macro.velk'],
      [4, 'nz', 'keyword.control.condition.velk'],
      [4, '\\?', 'variable.parameter.macro.velk'],
      [5, '* comment in a body', 'comment.line.asterisk.velk'],
      [6, 'endm', 'keyword.control.macro.velk'],
      // after the body a backslash in a string is an escape again
      [7, '\\1', 'constant.character.escape.velk'],
    ],
  ],
  [
    [
      '        struct hdr, 2',
      '        db kind',
      '        ds buf, 10',
      '        label tail',
      '        align 4',
      '        ds 3',
      ' end struct',
      '        db kind',
    ],
    [
      [0, 'struct', 'keyword.directive.velk'],
      [0, 'hdr', 'entity.name.type.struct.velk'],
      [0, '2', 'constant.numeric.decimal.velk'],
      [1, 'kind', 'variable.other.member.velk'],
      [2, 'buf', 'variable.other.member.velk'],
      [2, '10', 'constant.numeric.decimal.velk'],
      [3, 'label', 'keyword.directive.velk'],
      [3, 'tail', 'variable.other.member.velk'],
      [4, 'align', 'keyword.directive.velk'],
      [5, '3', 'constant.numeric.decimal.velk'],
      [6, 'end', 'keyword.directive.velk'],
      [6, 'struct', 'keyword.directive.velk'],
      [7, 'kind', 'variable.other.symbol.velk'],
    ],
  ],
];

test('macro bodies and structure blocks', async () => {
  for (const [source, checks] of blocks) {
    const { lines: tokens, stack } = await tokenize(source.join('\n'));
    for (const [index, fragment, scope, nth = 0] of checks) {
      assert.equal(scopeOf(tokens[index], source[index], fragment, nth), scope, `${fragment} in ${source[index]}`);
    }
    const last = tokens[source.length - 1];
    assert.ok(!last.some((t) => /^meta\.(macro|struct)/.test(t.scopes[1] || '')), 'the block stays open after its end');
    assert.equal(stack.depth, 1);
  }
});

function sources(dir, pattern) {
  const found = [];
  for (const entry of fs.readdirSync(dir, { withFileTypes: true })) {
    const full = path.join(dir, entry.name);
    if (entry.isDirectory()) found.push(...sources(full, pattern));
    else if (pattern.test(entry.name)) found.push(full);
  }
  return found.sort();
}

const mnemonicNames = new Set(tables.rows.map((r) => r.name));
const isKeyword = (scope) => /^keyword\./.test(scope);

test('the examples read without a fault: labels, mnemonics, no invalid token', async () => {
  const files = sources(path.join(repoRoot, 'examples'), /\.asm$/);
  assert.ok(files.length >= 5);
  for (const file of files) {
    const text = fs.readFileSync(file, 'utf8');
    const { lines: tokens, stack } = await tokenize(text);
    text.split(/\r?\n/).forEach((line, i) => {
      const where = `${path.basename(file)}:${i + 1}`;
      for (const t of tokens[i]) assert.ok(!t.scopes.some((s) => s.startsWith('invalid.')), `${where}: ${t.text}`);
      const label = line.match(/^([A-Za-z_.?][A-Za-z0-9_.?]*)/);
      if (label) assert.match(scopeOf(tokens[i], line, label[1]), /^entity\.name\./, where);
      const statement = line.match(/^(?:[A-Za-z_.?][A-Za-z0-9_.?]*:?)?[ \t]+([A-Za-z_.?][A-Za-z0-9_.?]*)/);
      if (statement) assert.ok(isKeyword(scopeOf(tokens[i], line, statement[1])), `${where}: ${statement[1]}`);
      const comment = line.indexOf(';');
      if (comment >= 0 && !/['"]/.test(line)) {
        assert.ok(tokens[i].filter((t) => t.start >= comment).every((t) => t.scopes.some((s) => s.startsWith('comment.'))), where);
      }
    });
    assert.equal(stack.depth, 1, `${file} leaves a block open`);
  }
});

test('every end-to-end source reads quickly, with its mnemonics highlighted', async () => {
  const files = sources(path.join(repoRoot, 'tests', 'golden'), /\.(asm|a80|z80|s)$/);
  assert.ok(files.length > 100);
  const started = Date.now();
  for (const file of files) {
    const text = fs.readFileSync(file, 'latin1');
    const { lines: tokens } = await tokenize(text);
    text.split(/\r?\n/).forEach((line, i) => {
      const m = line.match(/^[ \t]+([A-Za-z_.?][A-Za-z0-9_.?]*)(?![A-Za-z0-9_.?])/);
      if (!m || !mnemonicNames.has(m[1].toLowerCase())) return;
      if (tokens[i].some((t) => t.scopes.includes('meta.struct.velk'))) return; // words of the block
      const scope = scopeOf(tokens[i], line, m[1]);
      assert.ok(isKeyword(scope), `${path.relative(repoRoot, file)}:${i + 1}: ${m[1]} is ${scope}`);
    });
  }
  assert.ok(Date.now() - started < 30000, 'tokenizing took too long');
});
