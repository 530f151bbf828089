'use strict';
// Tokenizes text with the extension's grammar through vscode-textmate and
// the Oniguruma engine that VS Code uses.

const fs = require('fs');
const path = require('path');
const vsctm = require('vscode-textmate');
const oniguruma = require('vscode-oniguruma');

const grammarPath = path.join(__dirname, '..', 'syntaxes', 'velk.tmLanguage.json');

let loading = null;

function loadGrammar() {
  if (!loading) {
    const wasm = fs.readFileSync(require.resolve('vscode-oniguruma/release/onig.wasm')).buffer;
    const onigLib = oniguruma.loadWASM(wasm).then(() => ({
      createOnigScanner: (patterns) => new oniguruma.OnigScanner(patterns),
      createOnigString: (text) => new oniguruma.OnigString(text),
    }));
    const registry = new vsctm.Registry({
      onigLib,
      loadGrammar: async (scopeName) =>
        scopeName === 'source.velk' ? vsctm.parseRawGrammar(fs.readFileSync(grammarPath, 'utf8'), grammarPath) : null,
    });
    loading = registry.loadGrammar('source.velk');
  }
  return loading;
}

// Lines of `text`, each a list of { text, scope } with the innermost scope
// of every token, and the rule stack left after the last line.
async function tokenize(text) {
  const grammar = await loadGrammar();
  let stack = vsctm.INITIAL;
  const lines = text.split(/\r?\n/).map((line) => {
    const result = grammar.tokenizeLine(line, stack);
    stack = result.ruleStack;
    return result.tokens.map((t) => ({
      text: line.substring(t.startIndex, t.endIndex),
      start: t.startIndex,
      scope: t.scopes[t.scopes.length - 1],
      scopes: t.scopes,
    }));
  });
  return { lines, stack, initial: vsctm.INITIAL };
}

// The innermost scope that covers `fragment` (its `nth` occurrence, the
// last one for a negative `nth`) in a
// tokenized line, or a list of scopes when the fragment spans tokens of
// different scopes, or undefined when it is not in the line.
function scopeOf(line, source, fragment, nth = 0) {
  let at = -1;
  if (nth < 0) at = source.lastIndexOf(fragment);
  for (let i = 0; i <= nth; i++) at = source.indexOf(fragment, at + 1);
  if (at < 0) return undefined;
  const end = at + fragment.length;
  const covering = line.filter((t) => t.start < end && t.start + t.text.length > at);
  if (!covering.length) return undefined;
  const scopes = [...new Set(covering.map((t) => t.scope))];
  const last = covering[covering.length - 1];
  // A token that runs past the fragment means the fragment is not a token
  // of its own: say so with the text of the tokens.
  if (covering[0].start !== at || last.start + last.text.length !== end) {
    return `not a token: ${covering.map((t) => JSON.stringify(t.text)).join(' ')} ${scopes.join(' ')}`;
  }
  return scopes.length === 1 ? scopes[0] : scopes;
}

module.exports = { tokenize, scopeOf };
