'use strict';
// The language contribution and its configuration, read as VS Code reads
// them: JSON files whose regular expressions are JavaScript RegExps.

const test = require('node:test');
const assert = require('node:assert/strict');
const manifest = require('../package.json');
const configuration = require('../language-configuration.json');

const [language] = manifest.contributes.languages;

test('the language takes the VELK source extensions and a first-line modeline', () => {
  assert.equal(language.id, 'velk-asm');
  assert.deepEqual([...language.extensions].sort(), ['.a80', '.asm', '.inc', '.s', '.z80']);
  assert.equal(manifest.contributes.grammars[0].language, language.id);
  const firstLine = new RegExp(language.firstLine);
  assert.ok(firstLine.test('; vim: set ft=velk:'));
  assert.ok(firstLine.test('  ; hello.asm   vi: filetype=velk'));
  assert.ok(!firstLine.test('; vim: ft=asm'));
  assert.ok(!firstLine.test('        ld a,1 ; velk'));
});

test('folding follows if/endif, macro/endm and struct/end struct', () => {
  const start = new RegExp(configuration.folding.markers.start);
  const end = new RegExp(configuration.folding.markers.end);
  for (const line of ['        if __Z80__', 'copy    macro a,b', 'm: MACRO', '        struct hdr, 2', ' IF 1']) {
    assert.ok(start.test(line), line);
  }
  for (const line of ['        endif', 'endm', '        ENDM', ' end struct', '        end  struct ; done']) {
    assert.ok(end.test(line), line);
  }
  for (const line of ['ifx     nop', '        ifdone', '        end', 'endmark nop', '        ld a,if']) {
    assert.ok(!start.test(line) && !end.test(line), line);
  }
});

test('a word is a VELK name or number', () => {
  const word = new RegExp(`^(?:${configuration.wordPattern})$`);
  for (const w of ['.loop?2', '_x', '$1F', '16#ff', '0x1F', '%101', '@17', '#FF']) assert.ok(word.test(w), w);
  assert.ok(!word.test('a,b'));
  assert.equal(configuration.comments.lineComment, ';');
});
