// Save video's WebM made seekable, without a browser: a file written as
// the recorder writes it (a segment and clusters of unknown size, no
// duration, no cues) comes out with sizes, a duration, cues at the video's
// key frames and a seek head that finds them, its blocks untouched.
import assert from "node:assert/strict";
import test from "node:test";
import { seekableWebm } from "../../../../src/hosts/web/page/webm.js";

// ---- writing a small WebM, and reading one back ---------------------------

const unknownSize = [0x01, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff];
const bytesOf = (n) => { const hex = n.toString(16); return (hex.length % 2 ? "0" + hex : hex).match(/../g).map((h) => parseInt(h, 16)); };
const size = (n) => n < 127 ? [0x80 | n] : [0x40 | (n >> 8), n & 255];  // the fixtures stay below 16 KB
const el = (id, ...body) => { const b = body.flat(); return [...bytesOf(id), ...size(b.length), ...b]; };
const uint = (id, v) => el(id, bytesOf(v));
// A block of track 1 or 2 at `relative` ms, a key frame or not.
const block = (track, relative, key) => [0x80 | track, relative >> 8, relative & 255, key ? 0x80 : 0, 1, 2, 3];
const simpleBlock = (track, relative, key) => el(0xa3, block(track, relative, false).slice(0, 3), [key ? 0x80 : 0], [9, 9]);
const groupBlock = (track, relative, reference) =>
  el(0xa0, el(0xa1, block(track, relative, false)), reference === undefined ? [] : el(0xfb, [reference]));
const cluster = (time, ...blocks) => [...bytesOf(0x1f43b675), ...unknownSize, ...uint(0xe7, time), ...blocks.flat()];

function recorded() {
  const header = el(0x1a45dfa3, el(0x4282, [...Buffer.from("webm")]));
  const info = el(0x1549a966, uint(0x2ad7b1, 1000000), el(0x4d80, [...Buffer.from("test")]));
  const tracks = el(0x1654ae6b, el(0xae, uint(0xd7, 2), uint(0x83, 2)),   // audio first
                    el(0xae, uint(0xd7, 1), uint(0x83, 1)));               // then the video
  const clusters = [
    cluster(0, simpleBlock(1, 0, true), simpleBlock(2, 0, true), simpleBlock(2, 20, true), simpleBlock(1, 40, false),
            groupBlock(1, 80, 40)),
    cluster(120, groupBlock(1, 0), simpleBlock(1, 40, false), simpleBlock(1, 80, true)),
  ];
  return { bytes: Uint8Array.from([...header, ...bytesOf(0x18538067), ...unknownSize, ...info, ...tracks,
                                   ...clusters.flat()]),
           clusterBodies: clusters.map((c) => Buffer.from(c.slice(4 + unknownSize.length)).toString("hex")) };
}

function readNumber(b, at, keepMarker) {
  const length = Math.clz32(b[at]) - 23;
  let v = keepMarker ? b[at] : b[at] & (0xff >> length);
  for (let i = 1; i < length; ++i) v = v * 256 + b[at + i];
  return { v, length };
}
// The elements from `at` to `end`: { id, at, data, end }.
function read(b, at = 0, end = b.length) {
  const list = [];
  while (at < end) {
    const id = readNumber(b, at, true), n = readNumber(b, at + id.length, false);
    const data = at + id.length + n.length;
    list.push({ id: id.v, at, data, end: data + n.v });
    at = data + n.v;
  }
  return list;
}
const inside = (b, e) => read(b, e.data, e.end);
const find = (b, e, id) => inside(b, e).find((c) => c.id === id);
const value = (b, e) => [...b.subarray(e.data, e.end)].reduce((v, x) => v * 256 + x, 0);

test("a recorded WebM gets sizes, its duration, cues at the video's key frames and a seek head", () => {
  const { bytes, clusterBodies } = recorded();
  const out = seekableWebm(bytes);
  const top = read(out);
  assert.deepEqual(top.map((e) => e.id), [0x1a45dfa3, 0x18538067]);
  const segment = top[1];
  assert.equal(segment.end, out.length, "the segment's size is the rest of the file");
  const parts = inside(out, segment), start = segment.data;
  assert.deepEqual(parts.map((e) => e.id), [0x114d9b74, 0x1549a966, 0x1654ae6b, 0x1f43b675, 0x1f43b675, 0x1c53bb6b]);

  // The seek head finds the info, the tracks and the cues.
  for (const seek of inside(out, parts[0])) {
    const id = value(out, find(out, seek, 0x53ab)), position = value(out, find(out, seek, 0x53ac));
    assert.equal(parts.find((e) => e.at === start + position)?.id, id, `seek to ${id.toString(16)}`);
  }
  // The video's last frame is at 200 ms, 40 ms after the one before on average.
  const duration = find(out, parts[1], 0x4489);
  assert.equal(new DataView(out.buffer, duration.data, 8).getFloat64(0), 240);
  assert.ok(find(out, parts[1], 0x4d80), "the info's other fields are kept");
  // The clusters hold what they held.
  assert.deepEqual(parts.slice(3, 5).map((c) => Buffer.from(out.subarray(c.data, c.end)).toString("hex")),
                   clusterBodies);
  // Cues: the video's (track 1) key frames, the first and last of the
  // second cluster being a block group without a reference and a simple
  // block marked key; each points at its cluster.
  const cues = inside(out, parts[5]).map((point) => {
    const positions = find(out, point, 0xb7);
    return [value(out, find(out, point, 0xb3)), value(out, find(out, positions, 0xf7)),
            value(out, find(out, positions, 0xf1))];
  });
  const [first, second] = [parts[3].at - start, parts[4].at - start];
  assert.deepEqual(cues, [[0, 1, first], [120, 1, second], [200, 1, second]]);
});

test("the duration is at least how long the recording ran, in the file's own time units", () => {
  const { bytes } = recorded();
  const durationOf = (out) => {
    const info = inside(out, read(out)[1]).find((e) => e.id === 0x1549a966);
    return new DataView(out.buffer, find(out, info, 0x4489).data, 8).getFloat64(0);
  };
  assert.equal(durationOf(seekableWebm(bytes, 5000)), 5000);
  assert.equal(durationOf(seekableWebm(bytes, 100)), 240, "the frames' own end where the recording was shorter");
  // A second mend of a mended file changes nothing.
  const once = seekableWebm(bytes, 5000);
  assert.deepEqual(seekableWebm(once, 5000), once);
});

test("what is no WebM of this shape is refused, not mangled", () => {
  const { bytes } = recorded();
  const cases = [
    ["no EBML header", Uint8Array.from([0x1f, 0x43, 0xb6, 0x75, 0x80])],
    ["cut inside the header", bytes.subarray(0, 10)],
    ["cut inside a block", bytes.subarray(0, bytes.length - 3)],
    ["nothing", new Uint8Array(0)],
  ];
  for (const [name, input] of cases) assert.throws(() => seekableWebm(input), /not a WebM the page can mend/, name);
});
