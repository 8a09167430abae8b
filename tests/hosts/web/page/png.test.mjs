// Screenshot's PNG compressed, without a browser: the image data, stored
// or split over several chunks, comes out deflated in one chunk with the
// same pixels, every other chunk kept in its place and every CRC right.
import assert from "node:assert/strict";
import test from "node:test";
import zlib from "node:zlib";
import { compressedPng } from "../../../../src/hosts/web/page/png.js";

// Bit by bit, as the PNG format defines it (Node 18 has no zlib.crc32).
function crc32(bytes) {
  let c = ~0;
  for (const b of bytes) {
    c ^= b;
    for (let k = 0; k < 8; ++k) c = (c >>> 1) ^ (0xedb88320 & -(c & 1));
  }
  return ~c >>> 0;
}

function chunk(type, data) {
  const out = Buffer.alloc(12 + data.length);
  out.writeUInt32BE(data.length, 0);
  out.write(type, 4, "latin1");
  Buffer.from(data).copy(out, 8);
  out.writeUInt32BE(crc32(out.subarray(4, 8 + data.length)), 8 + data.length);
  return out;
}

function chunks(png) {
  const list = [];
  for (let at = 8; at < png.length; at += 12 + png.readUInt32BE(at)) {
    const length = png.readUInt32BE(at);
    list.push({ type: png.toString("latin1", at + 4, at + 8), data: png.subarray(at + 8, at + 8 + length),
                crcRight: png.readUInt32BE(at + 8 + length) === crc32(png.subarray(at + 4, at + 8 + length)) });
  }
  return list;
}

// A 64 x 40 palette picture, one byte a pixel behind each row's filter
// byte, in stored blocks split over `parts` IDAT chunks.
function storedPng(parts) {
  const rows = Buffer.alloc(40 * 65);
  for (let y = 0; y < 40; ++y) for (let x = 0; x < 64; ++x) rows[y * 65 + 1 + x] = (x >> 3 ^ y >> 2) & 15;
  const stored = zlib.deflateSync(rows, { level: 0 });
  const header = Buffer.alloc(13);
  header.writeUInt32BE(64, 0);
  header.writeUInt32BE(40, 4);
  header.set([8, 3, 0, 0, 0], 8);
  const step = Math.ceil(stored.length / parts);
  const image = Array.from({ length: parts }, (_, i) => chunk("IDAT", stored.subarray(i * step, (i + 1) * step)));
  return { rows, png: Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
                                     chunk("IHDR", header), chunk("PLTE", Buffer.alloc(48, 7)), ...image,
                                     chunk("tEXt", Buffer.from("Software\0egadesk")), chunk("IEND", [])]) };
}

test("the image data is deflated into one chunk, the pixels and the other chunks as they were", async () => {
  for (const parts of [1, 3]) {
    const { rows, png } = storedPng(parts);
    const out = Buffer.from(await compressedPng(new Uint8Array(png)));
    assert.deepEqual(out.subarray(0, 8), png.subarray(0, 8));
    const before = chunks(png), after = chunks(out);
    assert.deepEqual(after.map((c) => c.type), ["IHDR", "PLTE", "IDAT", "tEXt", "IEND"], `${parts} IDAT`);
    assert.ok(after.every((c) => c.crcRight), "a CRC is wrong");
    for (const type of ["IHDR", "PLTE", "tEXt"]) {
      assert.deepEqual(after.find((c) => c.type === type).data, before.find((c) => c.type === type).data, type);
    }
    assert.deepEqual(zlib.inflateSync(after[2].data), rows);
    assert.ok(out.length < png.length / 4, `${out.length} bytes from ${png.length}`);
  }
});

test("bytes that are no PNG, or cut short, are refused", async () => {
  const { png } = storedPng(1);
  const cases = [
    ["not a PNG", Buffer.from("GIF89a and so on")],
    ["a PNG chunk is cut short", png.subarray(0, png.length - 20)],
    ["the PNG has no image data", Buffer.concat([png.subarray(0, 8), chunk("IEND", [])])],
  ];
  for (const [message, bytes] of cases) await assert.rejects(compressedPng(new Uint8Array(bytes)), { message });
});
