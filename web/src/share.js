// Sharing by link: the page's state (source, file name, level, options) as
// the URL's fragment, the source compressed (raw deflate) and in base64url.

async function pipe(bytes, stream) {
  const out = new Response(new Blob([bytes]).stream().pipeThrough(stream));
  return new Uint8Array(await out.arrayBuffer());
}

function toBase64Url(bytes) {
  let s = '';
  for (let i = 0; i < bytes.length; i += 0x8000) s += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
  return btoa(s).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

function fromBase64Url(text) {
  const s = atob(text.replace(/-/g, '+').replace(/_/g, '/'));
  const bytes = new Uint8Array(s.length);
  for (let i = 0; i < s.length; i++) bytes[i] = s.charCodeAt(i);
  return bytes;
}

// The fragment for a state {source, name, level, options} (without "#").
export async function encodeState(state) {
  const packed = await pipe(new TextEncoder().encode(state.source), new CompressionStream('deflate-raw'));
  const params = new URLSearchParams({ name: state.name, x: String(state.level), o: state.options });
  params.set('src', toBase64Url(packed));
  return params.toString();
}

// The state a fragment holds, or null when it holds none (or a broken one).
export async function decodeState(fragment) {
  const params = new URLSearchParams(fragment.replace(/^#/, ''));
  const src = params.get('src');
  if (!src) return null;
  try {
    const bytes = await pipe(fromBase64Url(src), new DecompressionStream('deflate-raw'));
    return {
      source: new TextDecoder().decode(bytes),
      name: params.get('name') || 'program.asm',
      level: Number(params.get('x') ?? 0),
      options: params.get('o') ?? '',
    };
  } catch {
    return null;
  }
}
