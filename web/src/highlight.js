// VELK highlighting for the editor, from the rules of the TextMate grammar
// the editors use (editors/vscode/syntaxes/velk.tmLanguage.json): a line is
// read as its label in column 1, then the mnemonic or directive (the
// grammar's mnemonic rules), then the operands (its operand rules), with
// its comment and string rules anywhere.
import { StreamLanguage } from '@codemirror/language';
import grammar from 'velk-grammar';

// (?i:word|word) as plain JavaScript: each letter as a class of both cases
// (inline modifiers are not in every browser yet).
function portable(source) {
  return source.replace(/\(\?i:([A-Za-z0-9|]+)\)/g, (_, words) =>
    `(?:${words.replace(/[A-Za-z]/g, (c) => `[${c.toLowerCase()}${c.toUpperCase()}]`)})`);
}

// A TextMate scope as the editor's highlighting tag.
function tagOf(scope) {
  const table = [
    ['invalid', 'invalid'], ['comment', 'comment'], ['string', 'string'], ['constant.character', 'string'],
    ['constant.numeric', 'number'], ['support.constant', 'atom'], ['keyword.control.condition', 'atom'],
    ['keyword.operator', 'operator'], ['keyword', 'keyword'], ['variable.language', 'variableName.special'],
    ['variable.parameter', 'variableName.special'], ['entity.name.function', 'macroName'],
    ['variable.other', 'variableName'], ['punctuation', 'punctuation'],
  ];
  for (const [prefix, tag] of table) if (scope.startsWith(prefix)) return tag;
  return null;
}

function rules(key) {
  const entry = grammar.repository[key];
  const out = [];
  for (const p of entry.patterns ?? [entry]) {
    if (p.include) out.push(...rules(p.include.slice(1)));
    else if (p.match && p.name) out.push({ re: new RegExp(portable(p.match), 'y'), tag: tagOf(p.name) });
  }
  return out;
}

const compile = (p) => ({ re: new RegExp(portable(p.match), 'y'), tag: tagOf(p.name) });
const lineComment = compile(grammar.repository['comment-line']);
const comment = compile(grammar.repository.comment);
const strings = rules('strings');
// The mnemonic rules but the last, which takes any other word as a macro's
// name.
const mnemonics = rules('mnemonic');
const operands = rules('operands');
const label = { re: /[A-Za-z_.?][A-Za-z0-9_.?]*:?/y, tag: 'labelName' };

function tryRules(stream, list) {
  for (const rule of list) {
    rule.re.lastIndex = stream.pos;
    const m = rule.re.exec(stream.string);
    if (m && m[0].length > 0) {
      stream.pos += m[0].length;
      return rule.tag ?? '';
    }
  }
  return undefined;
}

export const velkLanguage = StreamLanguage.define({
  name: 'velk',
  startState: () => ({ field: 0 }),
  token(stream, state) {
    if (stream.sol()) {
      state.field = 0;
      const t = tryRules(stream, [lineComment]);
      if (t !== undefined) return t;
      if (!stream.match(/^[ \t]/, false)) {
        const l = tryRules(stream, [label]);
        if (l !== undefined) { state.field = 1; return l; }
      }
    }
    if (stream.eatSpace()) return null;
    const c = tryRules(stream, [comment, ...strings]);
    if (c !== undefined) return c;
    if (state.field <= 1) {
      state.field = 2;
      const k = tryRules(stream, mnemonics);
      if (k !== undefined) return k;
    }
    const o = tryRules(stream, operands);
    if (o !== undefined) return o;
    stream.next();
    return null;
  },
  languageData: { commentTokens: { line: ';' } },
});
