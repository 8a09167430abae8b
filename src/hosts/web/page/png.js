// Screenshot's PNG compressed. The module writes the screen as a palette
// PNG whose image data sits in stored (uncompressed) blocks; the page
// deflates that data with the browser's own CompressionStream, so the file
// is about the size the runner writes. It needs no browser beyond the
// streams, which Node has too.

const signature = [0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a];

const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

function crc(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) c = crcTable[(c ^ b) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

// The bytes through one of the browser's compression streams.
async function through(bytes, stream) {
  return new Uint8Array(await new Response(new Blob([bytes]).stream().pipeThrough(stream)).arrayBuffer());
}

function chunk(type, data) {
  const out = new Uint8Array(12 + data.length);
  const view = new DataView(out.buffer);
  view.setUint32(0, data.length);
  out.set(new TextEncoder().encode(type), 4);
  out.set(data, 8);
  view.setUint32(8 + data.length, crc(out.subarray(4, 8 + data.length)));
  return out;
}

// The PNG `png` with its image data deflated into one IDAT chunk in place
// of the first; every other chunk as it was. Throws on bytes that are no
// PNG.
export async function compressedPng(png) {
  if (png.length < 8 || signature.some((b, i) => png[i] !== b)) throw new Error("not a PNG");
  const view = new DataView(png.buffer, png.byteOffset, png.byteLength);
  const before = [], image = [], after = [];
  for (let at = 8; at < png.length;) {
    if (at + 12 > png.length) throw new Error("a PNG chunk is cut short");
    const length = view.getUint32(at), end = at + 12 + length;
    if (end > png.length) throw new Error("a PNG chunk is cut short");
    const type = String.fromCharCode(...png.subarray(at + 4, at + 8));
    if (type === "IDAT") image.push(png.subarray(at + 8, at + 8 + length));
    else (image.length === 0 ? before : after).push(png.subarray(at, end));
    at = end;
  }
  if (image.length === 0) throw new Error("the PNG has no image data");
  const scanlines = await through(new Blob(image), new DecompressionStream("deflate"));
  const idat = chunk("IDAT", await through(scanlines, new CompressionStream("deflate")));
  return new Uint8Array(await new Blob([png.subarray(0, 8), ...before, idat, ...after]).arrayBuffer());
}
