// The page's own benchmark: the module's size, plain and compressed, the
// time from the page's start to its first assembly shown, a 1,000-line
// source reassembled as on a keystroke (median of 21), and 10 million Z80
// instructions run.
import { Machine } from './machine.js';

async function gzipSize(bytes) {
  const stream = new Blob([bytes]).stream().pipeThrough(new CompressionStream('gzip'));
  return (await new Response(stream).arrayBuffer()).byteLength;
}

function median(values) {
  const s = [...values].sort((a, b) => a - b);
  return s[Math.floor(s.length / 2)];
}

// A program of `lines` lines of the usual kinds: labels, loads, arithmetic,
// jumps and calls, data.
export function thousandLines(lines = 1000) {
  const out = ['        org 0x100'];
  for (let i = 0; out.length < lines - 2; i++) {
    out.push(`l${i}:     ld a,${i & 0xff}`, `        add a,b`, `        ld (v${i % 50}),a`,
      `        jp nz,l${i}`, `        call s${i % 10}`);
  }
  for (let i = 0; i < 10; i++) out.push(`s${i}:     ret`);
  for (let i = 0; i < 50; i++) out.push(`v${i}:     db ${i}`);
  return out.slice(0, lines).join('\n') + '\n';
}

export async function runBenchmark(page, { assemble, setSource, source }) {
  const figures = [];
  const add = (name, value, limit, ok) => figures.push({ name, value, limit, ok });

  const wasm = new Uint8Array(await (await fetch('velk_wasm.wasm')).arrayBuffer());
  const compressed = await gzipSize(wasm);
  add('module size', `${(wasm.length / 1024).toFixed(0)} KiB`, '1024 KiB', wasm.length <= 1024 * 1024);
  add('module size, gzip', `${(compressed / 1024).toFixed(0)} KiB`, '250 KiB', compressed <= 250 * 1024);
  add('first assembly after load', `${page.firstAssemblyMs.toFixed(0)} ms`, '300 ms', page.firstAssemblyMs <= 300);

  const saved = source();
  setSource(thousandLines());
  const times = [];
  for (let i = 0; i < 21; i++) times.push(assemble());
  const keystroke = median(times);
  setSource(saved);
  assemble();
  add('1,000 lines reassembled (median of 21)', `${keystroke.toFixed(1)} ms`, '20 ms', keystroke <= 20);

  // inc hl; dec bc; jp 0: a loop that never halts.
  const image = { bytes: new Uint8Array(65536), used: new Uint8Array(65536) };
  image.bytes.set([0x23, 0x0b, 0xc3, 0x00, 0x00]);
  image.used.fill(1, 0, 5);
  const m = new Machine(image, 0);
  const t0 = performance.now();
  m.run(10_000_000, null);
  const runMs = performance.now() - t0;
  add('10 million Z80 instructions', `${runMs.toFixed(0)} ms`, '1000 ms', runMs <= 1000 && m.steps === 10_000_000);
  return figures;
}
