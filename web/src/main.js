// The playground page: an editor that assembles as you type (diagnostics
// under their lines), the listing, symbols, usage map and bytes beside it,
// downloads, sharing by link, and Run on a Z80 emulator.
import { EditorState, StateEffect, StateField, RangeSet } from '@codemirror/state';
import { EditorView, Decoration, WidgetType, keymap, lineNumbers, GutterMarker, drawSelection } from '@codemirror/view';
import { defaultKeymap, history, historyKeymap, insertNewline } from '@codemirror/commands';
import { syntaxHighlighting, defaultHighlightStyle } from '@codemirror/language';
import examples from 'velk-examples';

import { loadVelk, textOf } from './velk.js';
import { velkLanguage } from './highlight.js';
import { readIntelHex, readDebugInfo, startAddress, lineAt, listingSections } from './outputs.js';
import { Machine } from './machine.js';
import { encodeState, decodeState } from './share.js';
import { runBenchmark } from './bench.js';

const $ = (id) => document.getElementById(id);
const hex = (v, digits) => v.toString(16).toUpperCase().padStart(digits, '0');
// Levels the Z80 emulator runs: the 8080's code and the Z80's.
const RUNNABLE = new Set([0, 2, 3]);
const LEVEL_NAMES = ['8080', '8085', 'Z80', 'Z80 with index bytes', 'Z180', 'Z280'];

const page = {
  velk: null,
  name: 'hello.asm',
  last: null, // the last assembly: {result, image, debug, listing, ...}
  machine: null,
  machineFrom: null,
  timer: 0,
  firstAssemblyMs: null,
};

// ---- The editor: diagnostics under their lines, breakpoints, the PC line ----

class DiagnosticWidget extends WidgetType {
  constructor(d) { super(); this.d = d; }
  eq(other) { return other.d.text === this.d.text && other.d.line === this.d.line && other.d.warning === this.d.warning; }
  toDOM() {
    const div = document.createElement('div');
    div.className = `velk-diagnostic${this.d.warning ? ' warning' : ''}`;
    div.dataset.line = String(this.d.line);
    div.textContent = this.d.label;
    return div;
  }
}

const setDiagnostics = StateEffect.define();
const diagnosticField = StateField.define({
  create: () => Decoration.none,
  update(value, tr) {
    value = value.map(tr.changes);
    for (const e of tr.effects) if (e.is(setDiagnostics)) value = e.value(tr.state.doc);
    return value;
  },
  provide: (f) => EditorView.decorations.from(f),
});

function diagnosticDecorations(list) {
  return (doc) => {
    const ranges = [];
    for (const d of list) {
      if (d.line < 1 || d.line > doc.lines) continue;
      const line = doc.line(d.line);
      ranges.push(Decoration.line({ class: 'velk-error-line' }).range(line.from));
      ranges.push(Decoration.widget({ widget: new DiagnosticWidget(d), block: true, side: 1 }).range(line.to));
    }
    return Decoration.set(ranges, true);
  };
}

const setPcLine = StateEffect.define();
const pcField = StateField.define({
  create: () => Decoration.none,
  update(value, tr) {
    value = value.map(tr.changes);
    for (const e of tr.effects) {
      if (!e.is(setPcLine)) continue;
      value = e.value === null || e.value > tr.state.doc.lines
        ? Decoration.none
        : Decoration.set([Decoration.line({ class: 'velk-pc-line' }).range(tr.state.doc.line(e.value).from)]);
    }
    return value;
  },
  provide: (f) => EditorView.decorations.from(f),
});

const breakpointMarker = new (class extends GutterMarker {
  toDOM() { const s = document.createElement('span'); s.className = 'velk-breakpoint'; s.textContent = '●'; return s; }
})();
const toggleBreakpoint = StateEffect.define();
const breakpointField = StateField.define({
  create: () => RangeSet.empty,
  update(set, tr) {
    set = set.map(tr.changes);
    for (const e of tr.effects) {
      if (!e.is(toggleBreakpoint)) continue;
      let has = false;
      set.between(e.value, e.value, () => { has = true; });
      set = has ? set.update({ filter: (from) => from !== e.value }) : set.update({ add: [breakpointMarker.range(e.value)] });
    }
    return set;
  },
});

// Line numbers that show a breakpoint instead of the number.
const gutter = lineNumbers({
  domEventHandlers: {
    mousedown(view, line) {
      view.dispatch({ effects: toggleBreakpoint.of(line.from) });
      return true;
    },
  },
});
const breakpointGutterMarkers = EditorView.decorations.compute([breakpointField], (state) => {
  const ranges = [];
  state.field(breakpointField).between(0, state.doc.length, (from) => {
    ranges.push(Decoration.line({ class: 'velk-breakpoint-line', attributes: { 'data-breakpoint': '1' } }).range(from));
  });
  return Decoration.set(ranges, true);
});

function breakpointLines(state) {
  const lines = [];
  state.field(breakpointField).between(0, state.doc.length, (from) => { lines.push(state.doc.lineAt(from).number); });
  return lines;
}

let view = null;

function makeEditor(text) {
  view = new EditorView({
    parent: $('editor'),
    state: EditorState.create({
      doc: text,
      extensions: [
        gutter, history(), drawSelection(), // Enter starts the new line in column 1, where labels stand.
        keymap.of([{ key: 'Enter', run: insertNewline }, ...defaultKeymap, ...historyKeymap]),
        velkLanguage, syntaxHighlighting(defaultHighlightStyle),
        diagnosticField, pcField, breakpointField, breakpointGutterMarkers,
        EditorView.updateListener.of((u) => { if (u.docChanged) schedule(); }),
      ],
    }),
  });
}

const source = () => view.state.doc.toString();

// ---- Assembly ----

function options() {
  const letters = [...document.querySelectorAll('[data-option]')].filter((c) => c.checked).map((c) => c.dataset.option);
  const defines = $('defines').value.split(/\s+/).filter((d) => /^[A-Za-z_.?][A-Za-z0-9_.?]*(=[-+]?[0-9A-Za-z]+)?$/.test(d));
  return { letters, defines };
}
const level = () => Number($('level').value);

function commandLine(extra) {
  const { letters, defines } = options();
  const args = letters.map((l) => `-${l}`);
  if (level() !== 0) args.unshift(`-x${level()}`);
  for (const d of defines) args.push(`-D${d}`);
  return [...args, ...extra, page.name];
}

const base = () => page.name.replace(/\.[^.]*$/, '');

function assemble() {
  const t0 = performance.now();
  const args = commandLine(['-l', '-t', '-u', '-g', '-s2']);
  const result = page.velk.run(args, { [page.name]: source() });
  const files = result.files;
  const listing = textOf(files.get(`${base()}.lst`) ?? new Uint8Array());
  const hexText = textOf(files.get(`${base()}.hex`) ?? new Uint8Array());
  const debug = readDebugInfo(files.get(`${base()}.dbg`) ?? new Uint8Array());
  const image = hexText ? readIntelHex(hexText) : null;
  page.last = { args, result, listing, hexText, image, debug, level: level(), ok: result.exit === 0 };
  show(page.last);
  const ms = performance.now() - t0;
  if (page.firstAssemblyMs === null) page.firstAssemblyMs = performance.now();
  $('status').textContent = `exit ${result.exit} · ${ms.toFixed(1)} ms`;
  return ms;
}

function schedule() {
  clearTimeout(page.timer);
  page.timer = setTimeout(assemble, 15);
}

function show(a) {
  const mine = a.result.diagnostics.filter((d) => d.file === page.name && d.line > 0);
  // One report of a line per pass is enough: pass 2 repeats pass 1's.
  const seen = new Set();
  const list = [];
  for (const d of mine) {
    const key = `${d.line}:${d.number}:${d.text}`;
    if (seen.has(key)) continue;
    seen.add(key);
    const kind = d.warning ? 'warning' : d.number ? `error ${d.number}` : 'error';
    list.push({ line: d.line, warning: d.warning, text: d.text, label: `${kind}: ${d.text}` });
  }
  view.dispatch({ effects: setDiagnostics.of(diagnosticDecorations(list)) });
  const sections = listingSections(a.listing);
  $('tab-listing').textContent = a.listing;
  $('tab-symbols').textContent = sections.symbols;
  $('tab-usage').textContent = sections.usage;
  $('tab-ihex').textContent = a.hexText;
  $('tab-bytes').textContent = a.image ? hexDump(a.image.bytes, a.image.used) : '';
  $('tab-console').textContent = textOf(a.result.out) + textOf(a.result.err);
  showDownloads(a);
  updateRunButton();
}

function hexDump(bytes, used) {
  const rows = [];
  for (let row = 0; row < 65536; row += 16) {
    if (used && !used.subarray(row, row + 16).some((u) => u)) continue;
    let line = `${hex(row, 4)} :`;
    for (let i = 0; i < 16; i++) line += !used || used[row + i] ? ` ${hex(bytes[row + i], 2)}` : ' ..';
    rows.push(line);
  }
  return rows.join('\n');
}

// ---- Downloads ----

function download(name, bytes) {
  const a = document.createElement('a');
  a.href = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
  a.download = name;
  a.click();
  setTimeout(() => URL.revokeObjectURL(a.href), 1000);
}

// A file of another output format: the same command line with its -s.
function formatFile(format, ext) {
  const r = page.velk.run(commandLine(format ? [`-s${format}`] : []), { [page.name]: source() });
  return r.files.get(`${base()}.${ext}`);
}

// DeZog's source-level file and the files Spectrum, MSX and TRS-80
// emulators load: the same command line with the option that writes each.
// One that cannot hold the program (code below 4000h for a snapshot, a
// cartridge without its header, ...) says why in the status line.
const MACHINE_FILES = [['sld', '--sld'], ['sna', '--sna'], ['tap', '--tap'], ['rom', '--msx-rom'], ['cmd', '--trs80-cmd']];

function machineFile(option, ext) {
  const name = `${base()}.${ext}`;
  const r = page.velk.run(commandLine(['-q', `${option}=${name}`]), { [page.name]: source() });
  if (r.exit !== 0 || !r.files.has(name)) {
    const said = textOf(r.out).trim().split('\n').pop();
    $('status').textContent = said || `${name}: exit ${r.exit}`;
    return null;
  }
  return r.files.get(name);
}

function showDownloads(a) {
  const box = $('downloads');
  box.replaceChildren();
  if (!a.ok) return;
  const add = (label, get) => {
    const b = document.createElement('button');
    b.textContent = label;
    b.dataset.download = label;
    b.onclick = () => { const bytes = get(); if (bytes) download(label, bytes); };
    box.append(b);
  };
  add(`${base()}.bin`, () => formatFile(0, 'bin'));
  add(`${base()}.hex`, () => a.result.files.get(`${base()}.hex`));
  add(`${base()}.s19`, () => formatFile(1, 's19'));
  add(`${base()}.lst`, () => a.result.files.get(`${base()}.lst`));
  add(`${base()}.dbg`, () => a.result.files.get(`${base()}.dbg`));
  // The debugger's and the machines' files, each from a run with its option.
  for (const [ext, option] of MACHINE_FILES) add(`${base()}.${ext}`, () => machineFile(option, ext));
  // Any further file the run wrote.
  const known = new Set(['hex', 'lst', 'dbg'].map((e) => `${base()}.${e}`));
  for (const name of a.result.files.keys()) if (!known.has(name)) add(name, () => a.result.files.get(name));
}

// ---- Run ----

function updateRunButton() {
  const lv = page.last ? page.last.level : level();
  const runnable = RUNNABLE.has(lv);
  for (const id of ['run-go', 'run-step', 'run-reset']) $(id).disabled = !runnable || !page.last?.ok;
  $('run-why').textContent = !runnable
    ? `The emulator is a Z80: ${LEVEL_NAMES[lv]} code does not run here (8080 and Z80 levels do).`
    : !page.last?.ok ? 'Fix the errors to run the program.' : '';
}

function resetMachine() {
  const a = page.last;
  if (!a?.ok || !a.image || !RUNNABLE.has(a.level)) return null;
  page.machine = new Machine(a.image, startAddress(a.image));
  page.machineFrom = a;
  showMachine();
  return page.machine;
}

function machine() {
  return page.machine && page.machineFrom === page.last ? page.machine : resetMachine();
}

function breakAddresses() {
  const a = page.last;
  const breaks = new Uint8Array(65536);
  const lines = new Set(breakpointLines(view.state));
  if (lines.size === 0) return null;
  const main = a.debug.files.indexOf(page.name);
  for (const e of a.debug.lines) if (e.file === main && lines.has(e.line)) breaks[e.address] = 1;
  return breaks;
}

function showMachine() {
  const m = page.machine;
  if (!m) return;
  const regs = m.registers();
  const rows = [];
  const names = Object.keys(regs);
  for (let i = 0; i < names.length; i += 4) {
    rows.push(`<tr>${names.slice(i, i + 4).map((n) => `<td>${n}</td><td id="reg-${n.replace("'", '_')}">${hex(regs[n], n === 'i' || n === 'r' ? 2 : 4)}</td>`).join('')}</tr>`);
  }
  $('registers').innerHTML = rows.join('');
  $('flags').textContent = Object.entries(m.flags()).map(([k, v]) => `${k}=${v}`).join(' ');
  $('run-state').textContent = `${m.halted ? 'Halted' : 'Stopped'} after ${m.steps} steps, ${m.tStates} T-states${m.stopReason ? ` (${m.stopReason})` : ''}`;
  $('tab-run').dataset.tstates = String(m.tStates);
  const at = lineAt(page.machineFrom.debug, regs.pc);
  const file = at ? page.machineFrom.debug.files[at.file] : null;
  if (at && file === page.name) {
    $('run-line').textContent = `${file}:${at.line}: ${view.state.doc.line(Math.min(at.line, view.state.doc.lines)).text.trim()}`;
    view.dispatch({ effects: setPcLine.of(at.line) });
  } else {
    $('run-line').textContent = at ? `${file}:${at.line}` : '(no line)';
    view.dispatch({ effects: setPcLine.of(null) });
  }
  $('run-output').textContent = m.output;
  showMemory();
}

function showMemory() {
  const m = page.machine;
  if (!m) return;
  const start = parseInt($('mem-address').value, 16) & 0xfff0 || 0;
  const rows = [];
  for (let row = start; row < start + 128 && row < 65536; row += 16) {
    let line = `${hex(row, 4)} :`;
    for (let i = 0; i < 16; i++) line += ` ${hex(m.memory[row + i], 2)}`;
    rows.push(line);
  }
  $('memory').textContent = rows.join('\n');
}

// ---- Sharing ----

function currentState() {
  const { letters, defines } = options();
  return { source: source(), name: page.name, level: level(), options: [letters.join(''), defines.join(' ')].join('|') };
}

function applyState(s) {
  page.name = /^[A-Za-z0-9_][A-Za-z0-9_.]{0,60}$/.test(s.name) ? s.name : 'program.asm';
  $('level').value = String(s.level >= 0 && s.level <= 5 ? s.level : 0);
  const [letters = '', defines = ''] = s.options.split('|');
  for (const c of document.querySelectorAll('[data-option]')) c.checked = letters.includes(c.dataset.option);
  $('defines').value = defines;
}

async function share() {
  const url = `${location.origin}${location.pathname}#${await encodeState(currentState())}`;
  $('share-link').value = url;
  $('share-link').hidden = false;
  window.history.replaceState(null, '', url);
  try { await navigator.clipboard?.writeText(url); } catch { /* the link is shown */ }
}

// ---- Start ----

function showTab(name) {
  for (const b of document.querySelectorAll('#tabs button')) b.classList.toggle('active', b.dataset.tab === name);
  for (const t of document.querySelectorAll('.tab')) t.classList.toggle('active', t.id === `tab-${name}`);
}

function setSource(text) {
  view.dispatch({ changes: { from: 0, to: view.state.doc.length, insert: text } });
}

async function start() {
  page.velk = await loadVelk(window.createVelk);
  const shared = await decodeState(location.hash);
  const initial = shared ?? { source: examples[0].text, name: examples[0].name, level: 0, options: 'c|' };
  for (const e of examples) $('examples').append(new Option(e.name, e.name));
  applyState(initial);
  $('examples').value = examples.some((e) => e.name === page.name) ? page.name : '';
  makeEditor(initial.source);
  assemble();

  $('examples').onchange = () => {
    const e = examples.find((x) => x.name === $('examples').value);
    if (!e) return;
    page.name = e.name;
    // The examples say which level they are written for.
    const m = /-x(\d)?/.exec(e.text);
    $('level').value = m ? (m[1] ?? '2') : /\bZ80\b/.test(e.text.split('\n').slice(0, 6).join('\n')) ? '2' : '0';
    setSource(e.text);
  };
  for (const el of [$('level'), $('defines'), ...document.querySelectorAll('[data-option]')]) el.oninput = schedule;
  for (const b of document.querySelectorAll('#tabs button')) b.onclick = () => showTab(b.dataset.tab);
  $('share').onclick = share;
  $('run-reset').onclick = () => resetMachine();
  $('run-step').onclick = () => { const m = machine(); if (m) { m.step(); m.stopReason = ''; showMachine(); } };
  $('run-go').onclick = () => {
    const m = machine();
    if (!m) return;
    const bound = Math.max(1, Math.min(1e9, parseInt($('run-bound').value, 10) || 1000000));
    m.run(bound, breakAddresses());
    showMachine();
  };
  $('mem-address').oninput = showMemory;
  $('bench-go').onclick = () => runBenchmark(page, { assemble, setSource, source }).then(showBenchmark);
  window.velkPage = { page, assemble, source, runBenchmark: () => runBenchmark(page, { assemble, setSource, source }) };
  document.body.dataset.ready = '1';
}

function showBenchmark(figures) {
  $('bench-table').innerHTML = figures.map((f) =>
    `<tr><td>${f.name}</td><td>${f.value}</td><td>${f.limit}</td><td>${f.ok ? 'ok' : 'over'}</td></tr>`).join('');
}

start().catch((e) => {
  $('status').textContent = `VELK could not start: ${e.message}`;
  throw e;
});
