// VELK's WebAssembly module seen from JavaScript: velk.run(args, files)
// runs the assembler as the velk (or velk-dos) program does, over files in
// memory, and gives back its exit code, console text, diagnostics and the
// files it wrote. Used by the page and by the Node tests alike.

const encoder = new TextEncoder();
const decoder = new TextDecoder();

// The bytes of a byte string (one character per byte, as the module's JSON
// writes texts).
export function bytesOf(text) {
  const bytes = new Uint8Array(text.length);
  for (let i = 0; i < text.length; i++) bytes[i] = text.charCodeAt(i);
  return bytes;
}

// Text from bytes that are UTF-8 where they can be (a stray byte shows as
// the replacement character).
export function textOf(bytes) {
  return decoder.decode(bytes);
}

function fromBase64(text) {
  return bytesOf(atob(text));
}

function toBytes(data) {
  return typeof data === 'string' ? encoder.encode(data) : data;
}

export class Velk {
  constructor(module) {
    this.module = module;
    this.version = module.UTF8ToString(module._velk_web_version());
  }

  // args: the command line without the program's name; files: an object or
  // a Map from names to contents (Uint8Array or string, taken as UTF-8).
  // Returns {status, exit, out, err, diagnostics, files}: out and err as
  // bytes, files as a Map from names to bytes, in the order written.
  run(args, files = {}, { dos = false } = {}) {
    const m = this.module;
    const entries = files instanceof Map ? [...files] : Object.entries(files);
    const blocks = [];
    const put = (bytes, terminate) => {
      const p = m._malloc(bytes.length + (terminate ? 1 : 0) || 1);
      if (p === 0) throw new Error('VELK: out of memory');
      m.HEAPU8.set(bytes, p);
      if (terminate) m.HEAPU8[p + bytes.length] = 0;
      blocks.push(p);
      return p;
    };
    const table = (values, width) => {
      const p = put(new Uint8Array(Math.max(values.length, 1) * width), false);
      const words = new Uint32Array(m.HEAPU8.buffer, p, Math.max(values.length, 1));
      values.forEach((v, i) => { words[i] = v; });
      return p;
    };
    let json = 0;
    try {
      const argPointers = args.map((a) => put(encoder.encode(a), true));
      const namePointers = entries.map(([name]) => put(encoder.encode(name), true));
      const dataPointers = entries.map(([, data]) => put(toBytes(data), false));
      const sizes = entries.map(([, data]) => toBytes(data).length);
      // The tables last: the memory may have grown while the texts went in.
      const argv = table(argPointers, 4);
      const names = table(namePointers, 4);
      const datas = table(dataPointers, 4);
      const sizeTable = table(sizes, 4);
      json = m._velk_web_run(dos ? 1 : 0, args.length, argv, entries.length, names, datas, sizeTable);
      if (json === 0) throw new Error('VELK: out of memory');
      const raw = JSON.parse(m.UTF8ToString(json));
      const out = new Map();
      for (const f of raw.files) out.set(textOf(bytesOf(f.name)), fromBase64(f.data));
      return {
        status: raw.status,
        exit: raw.exit,
        out: bytesOf(raw.out),
        err: bytesOf(raw.err),
        diagnostics: raw.diagnostics.map((d) => ({
          ...d,
          file: textOf(bytesOf(d.file)),
          macro: textOf(bytesOf(d.macro)),
          text: textOf(bytesOf(d.text)),
        })),
        files: out,
      };
    } finally {
      if (json !== 0) m._velk_web_free(json);
      for (const p of blocks) m._free(p);
    }
  }
}

// createVelk: the factory of the module's loader (velk_wasm.js); options go
// to it (wasmBinary, locateFile, ...).
export async function loadVelk(createVelk, options = {}) {
  return new Velk(await createVelk(options));
}
