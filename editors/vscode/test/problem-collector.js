'use strict';
// Runs problem matchers of package.json over output lines the way VS Code
// does: each regexp is a JavaScript RegExp built from its string; a
// single-line pattern gets the default groups file 1, line 2, column 3 and
// message 0 for properties it leaves out (file 1 and message 0 when it
// names a location group instead of a line); the collector keeps the last
// lines in a buffer as long as the longest matcher, tries longer matchers
// first at each start, and a match clears the buffer; captured file,
// message, code and severity are trimmed; a problem needs a file, a
// location and a message; a severity text other than error, warning or
// info leaves the matcher's own severity.

function compilePattern(raw, singleLine) {
  const p = { ...raw, regexp: new RegExp(raw.regexp) };
  if (raw.column !== undefined) p.character = raw.column;
  if (singleLine) {
    const defaults = p.location !== undefined ? { file: 1, message: 0 } : { file: 1, line: 2, character: 3, message: 0 };
    for (const [key, value] of Object.entries(defaults)) if (p[key] === undefined) p[key] = value;
  }
  return p;
}

function compileMatcher(raw) {
  const patterns = Array.isArray(raw.pattern)
    ? raw.pattern.map((p) => compilePattern(p, false))
    : [compilePattern(raw.pattern, true)];
  const has = (key) => patterns.some((p) => p[key] !== undefined);
  if (!has('file') || !has('message') || !(has('line') || has('location'))) {
    throw new Error(`problem matcher ${raw.name}: needs file, message and line or location groups`);
  }
  return { name: raw.name, owner: raw.owner, severity: raw.severity || 'error', patterns };
}

function fill(data, pattern, match) {
  for (const key of ['file', 'message', 'code', 'severity', 'location', 'line', 'character']) {
    const group = pattern[key];
    if (data[key] !== undefined || group === undefined || group >= match.length) continue;
    const value = match[group];
    if (value === undefined) continue;
    data[key] = ['file', 'message', 'code', 'severity', 'location'].includes(key) ? value.trim() : value;
  }
}

function severityOf(data, matcher) {
  const text = (data.severity || '').toLowerCase();
  if (text === 'error' || text === 'warning' || text === 'info') return text;
  if (text === 'warn' || data.severity === 'W') return 'warning';
  if (data.severity === 'E') return 'error';
  if (data.severity === 'I' || text === 'hint' || text === 'note') return 'info';
  return matcher.severity;
}

function locationOf(data) {
  if (data.location !== undefined) {
    if (!/(\d+|\d+,\d+|\d+,\d+,\d+,\d+)/.test(data.location)) return null;
    const parts = data.location.split(',');
    return { line: parseInt(parts[0], 10), column: parts.length > 1 ? parseInt(parts[1], 10) : undefined };
  }
  if (!data.line) return null;
  return { line: parseInt(data.line, 10), column: data.character ? parseInt(data.character, 10) : undefined };
}

function handle(matcher, lines) {
  const data = {};
  for (let i = 0; i < matcher.patterns.length; i++) {
    const match = matcher.patterns[i].regexp.exec(lines[i]);
    if (!match) return null;
    fill(data, matcher.patterns[i], match);
  }
  const location = locationOf(data);
  if (!data.file || !location || !data.message) return null;
  return {
    matcher: matcher.name,
    file: data.file,
    line: location.line,
    column: location.column,
    severity: severityOf(data, matcher),
    message: data.message,
  };
}

// The problems that `rawMatchers` (package.json entries) find in `text`.
function collect(rawMatchers, text) {
  const matchers = rawMatchers.map(compileMatcher);
  const size = Math.max(...matchers.map((m) => m.patterns.length));
  const problems = [];
  let buffer = [];
  for (const line of text.split(/\r?\n/)) {
    buffer.push(line);
    if (buffer.length > size) buffer.shift();
    let found = null;
    for (let start = 0; start < buffer.length && !found; start++) {
      for (const matcher of matchers) {
        if (matcher.patterns.length !== buffer.length - start) continue;
        found = handle(matcher, buffer.slice(start));
        if (found) break;
      }
    }
    if (found) {
      problems.push(found);
      buffer = [];
    }
  }
  return problems;
}

module.exports = { collect, compileMatcher };
