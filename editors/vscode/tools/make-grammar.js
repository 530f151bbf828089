#!/usr/bin/env node
'use strict';
// Builds the TextMate grammar syntaxes/velk.tmLanguage.json from the
// assembler's keyword table and operand grammar (tools/tables.js), so that
// every mnemonic, directive and reserved operand word is highlighted.
//
//   node tools/make-grammar.js            writes the grammar
//   node tools/make-grammar.js --check    exits 1 when the file is stale
//
// A line is: an optional label in column 1 (a `*` there makes the line a
// comment), then, after a blank or the label's colon, a mnemonic, directive
// or macro name, then operands, then an optional `;` comment. Inside a
// macro body the same rules hold, and \1..\9, \0 and \? are the marks that
// the expansion replaces, in strings as well.

const fs = require('fs');
const path = require('path');
const { readTables } = require('./tables');

const grammarPath = path.join(__dirname, '..', 'syntaxes', 'velk.tmLanguage.json');

const ID = '[A-Za-z_.?][A-Za-z0-9_.?]*';
const NOT_AFTER_ID = '(?<![A-Za-z0-9_.?])';
const NOT_BEFORE_ID = '(?![A-Za-z0-9_.?])';
// An identifier in a macro body may hold parameter marks (lbl\? is a local).
const MACRO_ID = '(?:[A-Za-z_.?]|\\\\[0-9?])(?:[A-Za-z0-9_.?]|\\\\[0-9?])*';

// Mnemonics are lower case; with -i any case is accepted, so the editors
// take any case.
function words(list) {
  const sorted = [...list].sort((a, b) => b.length - a.length || (a < b ? -1 : 1));
  return `(?i:${sorted.join('|')})`;
}
function word(list) {
  return `${NOT_AFTER_ID}${words(list)}${NOT_BEFORE_ID}`;
}

// Operand text up to a `;` comment: quotes are skipped whole (an
// unterminated one runs to the end of the line), and af' is a register,
// not the start of a string.
const OPERANDS = `((?:${NOT_AFTER_ID}(?i:af)'|[^;'"\\n]|'[^'\\n]*(?:'|$)|"[^"\\n]*(?:"|$))*)`;

function names(tables) {
  const of = (predicate) => tables.rows.filter(predicate).map((r) => r.name);
  return {
    z80: of((r) => r.kind === 'instruction' && r.level === 'z80'),
    z180: of((r) => r.kind === 'instruction' && r.level === 'z180'),
    i8085: of((r) => r.kind === 'instruction' && r.level === 'i8085'),
    instruction: of((r) => r.kind === 'instruction' && !r.level),
    conditional: of((r) => r.kind === 'conditional'),
    macro: of((r) => r.kind === 'macro'),
    import: of((r) => r.kind === 'import'),
    data: of((r) => r.kind === 'data'),
    directive: of((r) => r.kind === 'directive'),
  };
}

// The rules of one variant: plain source, or the body of a macro (suffix
// "-macro"), whose labels, identifiers and strings may hold marks.
function statementRules(v) {
  const label = v.macro ? MACRO_ID : ID;
  const labelCapture = v.macro
    ? { name: 'entity.name.label.velk', patterns: [{ include: '#macro-marks' }] }
    : { name: 'entity.name.label.velk' };
  const constantCapture = { ...labelCapture, name: 'entity.name.constant.velk' };
  const lead = `^(?:(${label})(?:(:)[ \\t]*|[ \\t]+)|[ \\t]+)`;
  const colon = { name: 'punctuation.separator.label.velk' };
  const ops = { patterns: [{ include: `#operands${v.suffix}` }] };
  const raw = { patterns: [{ include: `#raw-operands${v.suffix}` }] };
  const mnemonic = { patterns: [{ include: '#mnemonic' }] };
  return [
    {
      comment: 'label = expression',
      match: `^(${label})(:)?[ \\t]*(=)[ \\t]*${OPERANDS}`,
      captures: { 1: constantCapture, 2: colon, 3: { name: 'keyword.operator.assignment.velk' }, 4: ops },
    },
    {
      comment: 'label equ expression; label set expression (set with a comma is the bit instruction)',
      match: `^(${label})(?:(:)[ \\t]*|[ \\t]+)((?i:equ)|(?i:set)(?![^;\\n]*,))${NOT_BEFORE_ID}[ \\t]*${OPERANDS}`,
      captures: { 1: constantCapture, 2: colon, 3: { name: 'keyword.directive.velk' }, 4: ops },
    },
    {
      comment: 'jumps, calls and returns, with an optional condition first',
      match:
        `${lead}((?i:jp|jr|call|ret))${NOT_BEFORE_ID}[ \\t]*` +
        `(?:(${v.conditions})${NOT_BEFORE_ID}(?=[ \\t]*(?:,|;|$)))?[ \\t]*${OPERANDS}`,
      captures: {
        1: labelCapture,
        2: colon,
        3: { name: 'keyword.mnemonic.velk' },
        4: { name: 'keyword.control.condition.velk' },
        5: ops,
      },
    },
    {
      comment: 'directives whose strings are taken as written, without escapes',
      match: `${lead}((?i:include|title|cmap))${NOT_BEFORE_ID}[ \\t]*${OPERANDS}`,
      captures: { 1: labelCapture, 2: colon, 3: mnemonic, 4: raw },
    },
    {
      comment: 'mnemonic, directive or macro name, then operands',
      match: `${lead}(${ID})[ \\t]*${OPERANDS}`,
      captures: { 1: labelCapture, 2: colon, 3: mnemonic, 4: ops },
    },
    {
      comment: 'a label alone',
      match: `^(${label})(:)?`,
      captures: { 1: labelCapture, 2: colon },
    },
  ];
}

function operandRules(v, tables, escaped) {
  const conditionsButC = tables.conditions.filter((c) => c !== 'c');
  const rules = [{ include: '#comment' }];
  if (v.macro) rules.push({ include: '#macro-marks' });
  rules.push(
    { include: escaped ? `#strings${v.suffix}` : `#raw-strings${v.suffix}` },
    { match: `${NOT_AFTER_ID}(?i:af)'`, name: 'variable.language.register.velk' },
    {
      comment: 'hi and lo; a % or * after them starts a value',
      match: `(${word(tables.operators)})(?:[ \\t]*(?:(%[01]*)|(\\*)))?`,
      captures: {
        1: { name: 'keyword.operator.word.velk' },
        2: { name: 'constant.numeric.binary.velk' },
        3: { name: 'variable.language.location-counter.velk' },
      },
    },
    {
      comment: 'after a value, % is the remainder and * the product',
      match: `(?<=[A-Za-z0-9_.?$)'"])[ \\t]*([%*])`,
      captures: { 1: { name: 'keyword.operator.arithmetic.velk' } },
    },
    { match: `${NOT_AFTER_ID}0*(?:[2-9]|[12][0-9]|3[0-6])#[0-9A-Za-z]*`, name: 'constant.numeric.radix.velk' },
    { match: `${NOT_AFTER_ID}[0-9]+#[0-9A-Za-z]*`, name: 'invalid.illegal.numeric.radix.velk' },
    { match: `${NOT_AFTER_ID}0+x[0-9A-Fa-f]*`, name: 'constant.numeric.hex.velk' },
    { match: `${NOT_AFTER_ID}0+b[01]*`, name: 'constant.numeric.binary.velk' },
    {
      comment: 'no suffix notation: 12h, 0FFh, 1x, 0X1F are not numbers',
      match: `${NOT_AFTER_ID}[0-9]+[A-Za-z_.?][A-Za-z0-9_.?]*`,
      name: 'invalid.illegal.numeric.velk',
    },
    { match: `${NOT_AFTER_ID}[0-9]+`, name: 'constant.numeric.decimal.velk' },
    { match: '#[0-9A-Fa-f]*', name: 'constant.numeric.hex.velk' },
    { match: '\\$[0-9A-Fa-f]+', name: 'constant.numeric.hex.velk' },
    { match: '\\$', name: 'variable.language.location-counter.velk' },
    { match: '@[0-7]*', name: 'constant.numeric.octal.velk' },
    { match: '%[01]*', name: 'constant.numeric.binary.velk' },
    {
      comment: 'the location counter *; a % or * after it is an operator',
      match: '(\\*)(?:[ \\t]*([%*]))?',
      captures: {
        1: { name: 'variable.language.location-counter.velk' },
        2: { name: 'keyword.operator.arithmetic.velk' },
      },
    },
    { match: `${NOT_AFTER_ID}__(?:8080|8085|Z80X?|Z180|Z280)__${NOT_BEFORE_ID}`, name: 'support.constant.cpu.velk' },
    { match: word(tables.registers), name: 'variable.language.register.velk' },
    { match: word(conditionsButC), name: 'keyword.control.condition.velk' },
    { match: ID, name: 'variable.other.symbol.velk' },
    { match: '<<|>>', name: 'keyword.operator.bitwise.shift.velk' },
    { match: '!=|<=|>=|=|<|>', name: 'keyword.operator.comparison.velk' },
    { match: '&&|\\|\\||!', name: 'keyword.operator.logical.velk' },
    { match: '[&|^~]', name: 'keyword.operator.bitwise.velk' },
    { match: '[-+/]', name: 'keyword.operator.arithmetic.velk' },
    { match: ',', name: 'punctuation.separator.comma.velk' },
    { match: '[()]', name: 'punctuation.section.parens.velk' },
    { match: '[\\[\\]]', name: 'punctuation.section.brackets.velk' },
    { match: ':', name: 'punctuation.separator.colon.velk' },
    { match: '[\\\\`{}]|[^\\x00-\\x7e]', name: 'invalid.illegal.character.velk' },
  );
  return rules;
}

function stringRules(v, escaped) {
  const inner = [];
  if (v.macro) inner.push({ include: '#macro-marks' });
  if (escaped) inner.push({ include: '#escapes' });
  const rules = [];
  for (const [quote, kind] of [["'", 'single'], ['"', 'double']]) {
    const content = inner.length ? { patterns: inner } : {};
    rules.push(
      {
        match: `(${quote})([^${quote}\\n]*)(${quote})`,
        name: `string.quoted.${kind}.velk`,
        captures: {
          1: { name: 'punctuation.definition.string.begin.velk' },
          2: content,
          3: { name: 'punctuation.definition.string.end.velk' },
        },
      },
      { match: `${quote}[^${quote}\\n]*$`, name: 'invalid.illegal.unterminated-string.velk' },
    );
  }
  return rules;
}

function buildGrammar(tables) {
  const n = names(tables);
  const plain = { macro: false, suffix: '', conditions: words(tables.conditions) };
  const inMacro = { macro: true, suffix: '-macro', conditions: words(tables.conditions) };
  const repository = {
    'comment-line': { match: '^\\*.*$', name: 'comment.line.asterisk.velk' },
    comment: {
      match: '(;).*$',
      name: 'comment.line.semicolon.velk',
      captures: { 1: { name: 'punctuation.definition.comment.velk' } },
    },
    mnemonic: {
      patterns: [
        { match: word(n.z80), name: 'keyword.mnemonic.z80.velk' },
        { match: word(n.z180), name: 'keyword.mnemonic.z180.velk' },
        { match: word(n.i8085), name: 'keyword.mnemonic.i8085.velk' },
        { match: word(n.instruction), name: 'keyword.mnemonic.velk' },
        { match: word(n.conditional), name: 'keyword.control.conditional.velk' },
        { match: word(n.macro), name: 'keyword.control.macro.velk' },
        { match: word(n.import), name: 'keyword.control.import.velk' },
        { match: word(n.data), name: 'keyword.directive.data.velk' },
        { match: word(n.directive), name: 'keyword.directive.velk' },
        { match: ID, name: 'entity.name.function.macro.call.velk' },
      ],
    },
    'macro-marks': { match: '\\\\[0-9?]', name: 'variable.parameter.macro.velk' },
    escapes: {
      match: '\\\\(?:[abefnrtv]|x[0-9A-Fa-f]{0,2}|[0-9]{1,3}|.|$)',
      name: 'constant.character.escape.velk',
    },
    'macro-definition': {
      begin: `^(${ID})(:)?[ \\t]+((?i:macro))${NOT_BEFORE_ID}([^;\\n]*)`,
      beginCaptures: {
        1: { name: 'entity.name.function.macro.velk' },
        2: { name: 'punctuation.separator.label.velk' },
        3: { name: 'keyword.control.macro.velk' },
        4: {
          patterns: [
            { match: ID, name: 'variable.parameter.macro.velk' },
            { match: ',', name: 'punctuation.separator.comma.velk' },
          ],
        },
      },
      end: `^[ \\t]*((?i:endm))${NOT_BEFORE_ID}`,
      endCaptures: { 1: { name: 'keyword.control.macro.velk' } },
      name: 'meta.macro.velk',
      patterns: [
        { include: '#comment-line' },
        {
          match: `^[ \\t]*((?i:local))${NOT_BEFORE_ID}([^;\\n]*)`,
          captures: {
            1: { name: 'keyword.control.macro.velk' },
            2: {
              patterns: [
                { match: ID, name: 'variable.other.local.velk' },
                { match: ',', name: 'punctuation.separator.comma.velk' },
              ],
            },
          },
        },
        { include: '#struct-block' },
        { include: '#statements-macro' },
        { include: '#comment' },
        { include: '#operands-macro' },
      ],
    },
    'struct-block': {
      begin: `^[ \\t]+((?i:struct))${NOT_BEFORE_ID}(?:[ \\t]+(${ID}))?`,
      beginCaptures: {
        1: { name: 'keyword.directive.velk' },
        2: { name: 'entity.name.type.struct.velk' },
      },
      end: `^[ \\t]*((?i:end))[ \\t]+((?i:struct))${NOT_BEFORE_ID}`,
      endCaptures: { 1: { name: 'keyword.directive.velk' }, 2: { name: 'keyword.directive.velk' } },
      name: 'meta.struct.velk',
      patterns: [
        { include: '#comment-line' },
        {
          match: `^[ \\t]*((?i:db|dw|dd|ds))${NOT_BEFORE_ID}[ \\t]*(${ID})?`,
          captures: { 1: { name: 'keyword.directive.data.velk' }, 2: { name: 'variable.other.member.velk' } },
        },
        {
          match: `^[ \\t]*((?i:label))${NOT_BEFORE_ID}[ \\t]*(${ID})?`,
          captures: { 1: { name: 'keyword.directive.velk' }, 2: { name: 'variable.other.member.velk' } },
        },
        {
          match: `^[ \\t]*((?i:align))${NOT_BEFORE_ID}`,
          captures: { 1: { name: 'keyword.directive.velk' } },
        },
        { include: '#comment' },
        { include: '#operands' },
      ],
    },
  };
  for (const v of [plain, inMacro]) {
    repository[`statements${v.suffix}`] = { patterns: statementRules(v) };
    repository[`operands${v.suffix}`] = { patterns: operandRules(v, tables, true) };
    repository[`raw-operands${v.suffix}`] = { patterns: operandRules(v, tables, false) };
    repository[`strings${v.suffix}`] = { patterns: stringRules(v, true) };
    repository[`raw-strings${v.suffix}`] = { patterns: stringRules(v, false) };
  }
  return {
    information_for_contributors: [
      'Generated by tools/make-grammar.js from src/i80/keywords.cpp and src/i80/grammar.txt; edit the generator, not this file.',
    ],
    name: 'VELK Assembly',
    scopeName: 'source.velk',
    fileTypes: ['a80', 'z80', 'asm', 's', 'inc'],
    patterns: [
      { include: '#comment-line' },
      { include: '#macro-definition' },
      { include: '#struct-block' },
      { include: '#statements' },
      { include: '#comment' },
      { include: '#operands' },
    ],
    repository,
  };
}

function grammarText(tables = readTables()) {
  return `${JSON.stringify(buildGrammar(tables), null, 2)}\n`;
}

if (require.main === module) {
  const text = grammarText();
  if (process.argv.includes('--check')) {
    const current = fs.existsSync(grammarPath) ? fs.readFileSync(grammarPath, 'utf8') : '';
    if (current !== text) {
      console.error(`${grammarPath} is stale: run node tools/make-grammar.js`);
      process.exit(1);
    }
  } else {
    fs.writeFileSync(grammarPath, text);
  }
}

module.exports = { buildGrammar, grammarText, grammarPath };
