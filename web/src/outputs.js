// Reading what an assembly wrote: the Intel hex file into a memory image,
// the debug-information file into its address-to-line map, the listing into
// its sections.

// {bytes, used, start, end}: the 64 KiB image (used[a] = 1 where a byte was
// placed) and the start address of the end record.
export function readIntelHex(text) {
  const bytes = new Uint8Array(65536);
  const used = new Uint8Array(65536);
  let start = null;
  for (const line of text.split('\n')) {
    if (!line.startsWith(':')) continue;
    const count = parseInt(line.substr(1, 2), 16);
    const address = parseInt(line.substr(3, 4), 16);
    const type = parseInt(line.substr(7, 2), 16);
    if (type === 1) { start = address; continue; }
    if (type !== 0) continue;
    for (let i = 0; i < count; i++) {
      const a = (address + i) & 0xffff;
      bytes[a] = parseInt(line.substr(9 + 2 * i, 2), 16);
      used[a] = 1;
    }
  }
  return { bytes, used, start };
}

// The address execution starts at: the end record's when it names one
// (0 is taken as none unless a byte was placed there), else the first
// address placed.
export function startAddress(image) {
  if (image.start !== null && (image.start !== 0 || image.used[0])) return image.start;
  const first = image.used.indexOf(1);
  return first < 0 ? 0 : first;
}

// The line table of a debug-information file: {files: [names], lines:
// [{file, line, address}] in address order}. An incomplete file gives what
// it holds.
export function readDebugInfo(bytes) {
  const files = [];
  const lines = [];
  if (bytes.length < 6) return { files, lines };
  let p = (bytes[4] - 48) * 64 + (bytes[5] - 48) + 4; // the header, then the processor
  const decoder = new TextDecoder();
  while (p < bytes.length && bytes[p] !== 0) {
    const n = bytes[p];
    files.push(decoder.decode(bytes.subarray(p + 1, p + 1 + n)));
    p += 1 + n;
  }
  p++;
  while (p < bytes.length && bytes[p] !== 0) {
    const n = bytes[p];
    const flags = bytes[p + 1 + n];
    p += 2 + n + (flags & 0x80 ? 4 : 2);
  }
  p++;
  let file = 0;
  let line = 0;
  let address = 0;
  while (p < bytes.length && bytes[p] !== 0) {
    const b = bytes[p];
    if (b & 0x80) {
      if (p + 5 > bytes.length) break;
      file = b & 0x7f;
      line = (bytes[p + 1] << 8) | bytes[p + 2];
      address = (bytes[p + 3] << 8) | bytes[p + 4];
      p += 5;
    } else {
      if (p + 2 > bytes.length) break;
      line += b;
      address += bytes[p + 1];
      p += 2;
    }
    lines.push({ file, line, address });
  }
  return { files, lines };
}

// The entry of the line that produced the code at `address`: the last
// entry at or below it.
export function lineAt(info, address) {
  let lo = 0;
  let hi = info.lines.length - 1;
  let found = null;
  while (lo <= hi) {
    const mid = (lo + hi) >> 1;
    if (info.lines[mid].address <= address) { found = info.lines[mid]; lo = mid + 1; } else hi = mid - 1;
  }
  return found;
}

// The symbol table and the usage map of a listing, each as its lines from
// its heading to the blank line its section ends with ('' when absent).
export function listingSections(text) {
  const lines = text.split('\n');
  const section = (heading, end) => {
    const i = lines.findIndex((l) => l.includes(heading));
    if (i < 0) return '';
    let j = i + 1;
    while (j < lines.length && !end(lines[j], j - i)) j++;
    return lines.slice(i, j).join('\n');
  };
  return {
    symbols: section(' Symbol Table ', (l) => / labels? used$/.test(l) || l.startsWith('\f')),
    usage: section(' Memory Usage Map ', (l, k) => k > 1 && l.trim() === ''),
  };
}
