'use strict';
// Reads the assembler's own vocabulary from its sources: the mnemonics and
// directives of the keyword table (src/i80/keywords.cpp) and the reserved
// operand words of the operand grammar (src/i80/grammar.txt), each sorted
// into the kind the editors highlight.

const fs = require('fs');
const path = require('path');

const repoRoot = path.resolve(__dirname, '..', '..', '..');

// Handlers that accept their instruction at one processor level only.
const levelOfHandler = {
  EmitZ80: 'z80',
  EmitZ180: 'z180',
  MultZ180: 'z180',
  Tst180: 'z180',
  Tstio180: 'z180',
  InOutZ180: 'z180',
  Emit8085: 'i8085',
};

// Directive handlers with a kind of their own.
const directiveKindOfHandler = {
  ByteList: 'data',
  WordList: 'data',
  BuildMacro: 'macro',
  PopMacro: 'macro',
  Return: 'macro',
  Include: 'import',
  DefSpace: 'data',
};

// Rows of the keyword table: name, class token, label rule, conditional
// mode, Z80 and 8080 cycles, handler, value.
function parseKeywordRows(text) {
  const rows = [];
  const re = /\{"([a-z0-9]+)",\s*([^,]+),\s*(\d+),\s*(\d+),\s*(\d+),\s*(\d+),\s*(\w+),\s*([^}]+)\}/g;
  for (const m of text.matchAll(re)) {
    rows.push({
      name: m[1],
      classToken: m[2].trim(),
      labelRule: Number(m[3]),
      ifMode: Number(m[4]),
      cyclesZ80: Number(m[5]),
      handler: m[7],
    });
  }
  return rows;
}

// Sorts a keyword row into what the editors show: a machine instruction
// (with its processor level when only one level has it) or a directive
// of some kind. A nonzero Z80 cycle count marks a machine instruction;
// `set` is both the bit instruction and an assignment.
function classifyRow(row) {
  if (row.cyclesZ80 !== 0 || row.handler === 'Set') {
    return { kind: 'instruction', level: levelOfHandler[row.handler] || null };
  }
  if (row.ifMode === 1) return { kind: 'conditional' };
  return { kind: directiveKindOfHandler[row.handler] || 'directive' };
}

// The reserved words of the operand grammar by their role: the words of
// the %terminals section that the rules use as registers, conditions or
// the hi/lo operators; the rest are words of structure blocks.
function parseGrammarWords(text) {
  const terminals = [];
  const section = text.split(/^%terminals\b/m)[1].split(/^%nonterminals\b/m)[0];
  for (const line of section.split('\n')) {
    const code = line.replace(/#.*$/, '');
    for (const m of code.matchAll(/"([^"]*)"/g)) terminals.push(m[1]);
  }
  const words = terminals.filter((t) => /^[a-z]+$/.test(t));
  const registers = new Set();
  const conditions = new Set();
  const operators = new Set();
  const rules = text.split(/^%rules\b/m)[1] || '';
  for (const line of rules.split('\n')) {
    const action = line.match(/\{\s*(\w+)\s*(-?\d+)?\s*\}/);
    if (!action) continue;
    const quoted = [...line.replace(/\{.*$/, '').matchAll(/"([a-z]+)"/g)].map((m) => m[1]);
    const argument = Number(action[2] || 0);
    if (action[1] === 'SetRegister' && argument >= 0) quoted.forEach((w) => registers.add(w));
    if (action[1] === 'Condition' && argument >= 0) quoted.forEach((w) => conditions.add(w));
    if (action[1] === 'Unary' && (argument === 3 || argument === 4)) quoted.forEach((w) => operators.add(w));
  }
  const structWords = words.filter((w) => !registers.has(w) && !conditions.has(w) && !operators.has(w));
  return {
    words,
    registers: words.filter((w) => registers.has(w)),
    conditions: words.filter((w) => conditions.has(w)),
    operators: words.filter((w) => operators.has(w)),
    structWords,
  };
}

function readTables(root = repoRoot) {
  const keywords = fs.readFileSync(path.join(root, 'src', 'i80', 'keywords.cpp'), 'utf8');
  const grammar = fs.readFileSync(path.join(root, 'src', 'i80', 'grammar.txt'), 'utf8');
  const rows = parseKeywordRows(keywords).map((row) => ({ ...row, ...classifyRow(row) }));
  return { rows, ...parseGrammarWords(grammar) };
}

module.exports = { readTables, parseKeywordRows, parseGrammarWords, classifyRow, repoRoot };
