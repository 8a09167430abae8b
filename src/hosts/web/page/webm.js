// Save video's WebM made seekable. The browser's recorder writes the file
// as it goes: a segment and clusters of unknown size, no duration and no
// cues, so players cannot seek in it. Written again here, with the same
// blocks: the segment and every cluster with their sizes, the duration in
// the segment's info, cues at each key frame of the video, and a seek head
// at the front that says where the info, the tracks and the cues are. It
// needs no browser.
//
// The EBML layout, in short: an element is its ID (a variable-length
// integer that keeps its length marker), its size (one whose all-ones
// value means unknown) and its data; a master element's data is elements.

const ID = {
  ebml: 0x1a45dfa3, segment: 0x18538067, seekHead: 0x114d9b74, seek: 0x4dbb, seekId: 0x53ab, seekPosition: 0x53ac,
  info: 0x1549a966, timecodeScale: 0x2ad7b1, duration: 0x4489, tracks: 0x1654ae6b, trackEntry: 0xae,
  trackNumber: 0xd7, trackType: 0x83, cluster: 0x1f43b675, timecode: 0xe7, simpleBlock: 0xa3, blockGroup: 0xa0,
  block: 0xa1, blockDuration: 0x9b, referenceBlock: 0xfb, cues: 0x1c53bb6b, cuePoint: 0xbb, cueTime: 0xb3,
  cueTrackPositions: 0xb7, cueTrack: 0xf7, cueClusterPosition: 0xf1, void: 0xec,
};
// The segment's own children: an unknown-size cluster ends where one begins.
const segmentChildren = new Set([ID.seekHead, ID.info, ID.tracks, ID.cluster, ID.cues, 0x1043a770, 0x1254c367,
                                 0x1941a469]);

// ---- reading -----------------------------------------------------------------

function fail(why) {
  throw new Error("the video is not a WebM the page can mend: " + why);
}

// A variable-length integer at `at`: its value (with the length marker
// kept for an ID), its length, and whether it is the unknown size.
function readNumber(bytes, at, keepMarker) {
  const first = bytes[at];
  if (first === undefined || first === 0) fail("a number runs past the end or is longer than 8 bytes");
  const length = Math.clz32(first) - 23;
  let value = keepMarker ? first : first & (0xff >> length);
  let allOnes = value === 0xff >> length;
  for (let i = 1; i < length; ++i) {
    if (at + i >= bytes.length) fail("a number runs past the end");
    value = value * 256 + bytes[at + i];
    allOnes &&= bytes[at + i] === 0xff;
  }
  return { value, length, unknown: !keepMarker && allOnes };
}

// The element at `at`: its ID, where its data begins and where it ends
// (null for an unknown size).
function readElement(bytes, at) {
  const id = readNumber(bytes, at, true);
  const size = readNumber(bytes, at + id.length, false);
  const data = at + id.length + size.length;
  const end = size.unknown ? null : data + size.value;
  if (end !== null && end > bytes.length) fail("an element runs past the end");
  return { id: id.value, at, data, end };
}

// The elements from `at` to `end`, each with a known end.
function children(bytes, at, end) {
  const list = [];
  while (at < end) {
    const element = readElement(bytes, at);
    if (element.end === null) fail("an element inside another has no size");
    list.push(element);
    at = element.end;
  }
  return list;
}

function readUnsigned(bytes, element) {
  let value = 0;
  for (let i = element.data; i < element.end; ++i) value = value * 256 + bytes[i];
  return value;
}

// Where a cluster of unknown size ends: before the next element that is
// the segment's own, or at the segment's end.
function clusterEnd(bytes, at, end) {
  while (at < end) {
    const element = readElement(bytes, at);
    if (segmentChildren.has(element.id)) return at;
    if (element.end === null) fail("an element inside a cluster has no size");
    at = element.end;
  }
  return end;
}

// A block's track and time (the cluster's plus its own), and whether it is
// a key frame.
function readBlock(bytes, element, clusterTime, key) {
  const track = readNumber(bytes, element.data, false);
  const at = element.data + track.length;
  const relative = (bytes[at] << 24 >> 16) | bytes[at + 1];
  return { track: track.value, time: clusterTime + relative, key: key ?? (bytes[at + 2] & 0x80) !== 0, duration: 0 };
}

function readCluster(bytes, data, end) {
  const parts = children(bytes, data, end);
  const timecode = parts.find((e) => e.id === ID.timecode);
  const time = timecode ? readUnsigned(bytes, timecode) : 0;
  const blocks = [];
  for (const part of parts) {
    if (part.id === ID.simpleBlock) blocks.push(readBlock(bytes, part, time));
    if (part.id !== ID.blockGroup) continue;
    const inside = children(bytes, part.data, part.end);
    const block = inside.find((e) => e.id === ID.block);
    if (!block) continue;
    const read = readBlock(bytes, block, time, !inside.some((e) => e.id === ID.referenceBlock));
    const duration = inside.find((e) => e.id === ID.blockDuration);
    if (duration) read.duration = readUnsigned(bytes, duration);
    blocks.push(read);
  }
  return { time, blocks, body: bytes.subarray(data, end) };
}

// The number of the first video track, else of the first track.
function cueTrack(bytes, tracks) {
  const entries = children(bytes, tracks.data, tracks.end).filter((e) => e.id === ID.trackEntry).map((entry) => {
    const fields = children(bytes, entry.data, entry.end);
    const number = fields.find((e) => e.id === ID.trackNumber), type = fields.find((e) => e.id === ID.trackType);
    return { number: number ? readUnsigned(bytes, number) : 0, video: !!type && readUnsigned(bytes, type) === 1 };
  });
  return (entries.find((e) => e.video) || entries[0] || { number: 1 }).number;
}

// The time the last frame ends, in the segment's time units: each track's
// last block plus its duration, or else the track's mean time between
// blocks.
function durationOf(clusters) {
  const tracks = new Map();  // track -> { first, last, count, end }
  for (const block of clusters.flatMap((c) => c.blocks)) {
    const t = tracks.get(block.track) || { first: block.time, last: block.time, count: 0, end: 0 };
    t.first = Math.min(t.first, block.time);
    t.last = Math.max(t.last, block.time);
    t.count += 1;
    t.end = Math.max(t.end, block.time + block.duration);
    tracks.set(block.track, t);
  }
  let end = 0;
  for (const t of tracks.values()) end = Math.max(end, t.end, t.last + (t.count > 1 ? (t.last - t.first) / (t.count - 1) : 0));
  return end;
}

// ---- writing -----------------------------------------------------------------

function idBytes(id) {
  const out = [];
  for (let v = id; v > 0; v = Math.floor(v / 256)) out.unshift(v % 256);
  return Uint8Array.from(out);
}

function sizeBytes(size) {
  let length = 1;
  while (size >= 2 ** (7 * length) - 1) ++length;
  const out = new Uint8Array(length);
  let v = size;
  for (let i = length - 1; i >= 0; --i, v = Math.floor(v / 256)) out[i] = v % 256;
  out[0] |= 0x80 >> (length - 1);
  return out;
}

function unsignedBytes(value, length = 0) {
  const out = [];
  for (let v = value; v > 0 || out.length < Math.max(1, length); v = Math.floor(v / 256)) out.unshift(v % 256);
  return Uint8Array.from(out);
}

function join(parts) {
  const out = new Uint8Array(parts.reduce((sum, p) => sum + p.length, 0));
  let at = 0;
  for (const part of parts) {
    out.set(part, at);
    at += part.length;
  }
  return out;
}

function element(id, ...parts) {
  const body = join(parts);
  return join([idBytes(id), sizeBytes(body.length), body]);
}

function float64(value) {
  const out = new Uint8Array(8);
  new DataView(out.buffer).setFloat64(0, value);
  return out;
}

// ---- the file written again ----------------------------------------------------

// The recorder's file taken apart: where its EBML header ends, the
// segment's info and tracks, its clusters read, and the other elements of
// the segment to keep as they are (a seek head, cues or void are written
// anew or dropped).
function readWebm(bytes) {
  const header = readElement(bytes, 0);
  if (header.id !== ID.ebml || header.end === null) fail("it has no EBML header");
  const segment = readElement(bytes, header.end);
  if (segment.id !== ID.segment) fail("it has no segment");
  const segmentEnd = segment.end ?? bytes.length;
  const file = { headerEnd: header.end, info: null, tracks: null, kept: [], clusters: [] };
  for (let at = segment.data; at < segmentEnd;) {
    const part = readElement(bytes, at);
    const end = part.end ?? (part.id === ID.cluster ? clusterEnd(bytes, part.data, segmentEnd) : fail("no size"));
    if (part.id === ID.info) file.info = part;
    else if (part.id === ID.tracks) file.tracks = part;
    else if (part.id === ID.cluster) file.clusters.push(readCluster(bytes, part.data, end));
    else if (part.id !== ID.seekHead && part.id !== ID.cues && part.id !== ID.void) file.kept.push(bytes.subarray(at, end));
    at = end;
  }
  if (!file.info || !file.tracks) fail("it has no info or no tracks");
  return file;
}

// The info with the duration: the frames' own end, or `recordedMs` where
// that is longer, in the file's time units.
function infoWithDuration(bytes, info, clusters, recordedMs) {
  const fields = children(bytes, info.data, info.end);
  const scale = fields.find((e) => e.id === ID.timecodeScale);
  const nsPerUnit = scale ? readUnsigned(bytes, scale) : 1e6;
  const duration = Math.max(durationOf(clusters), recordedMs * 1e6 / nsPerUnit);
  return element(ID.info, ...fields.filter((e) => e.id !== ID.duration).map((e) => bytes.subarray(e.at, e.end)),
                 element(ID.duration, float64(duration)));
}

// A cue for each key frame of `track`, pointing at its cluster, the
// clusters beginning at `at`; the first cluster has one whatever it holds.
// Returns the cues and where the clusters end.
function cuesFor(track, clusters, clusterParts, at) {
  const points = [];
  clusters.forEach((cluster, i) => {
    const keys = cluster.blocks.filter((b) => b.track === track && b.key);
    for (const key of keys.length > 0 ? keys : i === 0 ? [{ time: cluster.time }] : []) {
      points.push(element(ID.cuePoint, element(ID.cueTime, unsignedBytes(key.time)),
                          element(ID.cueTrackPositions, element(ID.cueTrack, unsignedBytes(track)),
                                  element(ID.cueClusterPosition, unsignedBytes(at)))));
    }
    at += clusterParts[i].length;
  });
  return { cues: element(ID.cues, ...points), end: at };
}

// Positions count from the start of the segment's data; the seek head
// writes them in 8 bytes, so its size is known before they are.
function seekHead(infoAt, tracksAt, cuesAt) {
  const seek = (id, position) => element(ID.seek, element(ID.seekId, idBytes(id)),
                                         element(ID.seekPosition, unsignedBytes(position, 8)));
  return element(ID.seekHead, seek(ID.info, infoAt), seek(ID.tracks, tracksAt), seek(ID.cues, cuesAt));
}

// The WebM `bytes` made seekable, as new bytes; throws on a file that is
// not a WebM of this shape. The recorder writes a frame only when the
// picture changes, so a still picture's last frame may come long before
// the recording ended: `recordedMs`, how long it ran, is the least the
// duration is. The segment is written as: seek head, info, tracks, what
// else it held, clusters, cues.
export function seekableWebm(bytes, recordedMs = 0) {
  const file = readWebm(bytes);
  const info = infoWithDuration(bytes, file.info, file.clusters, recordedMs);
  const tracks = bytes.subarray(file.tracks.at, file.tracks.end);
  const clusterParts = file.clusters.map((c) => join([idBytes(ID.cluster), sizeBytes(c.body.length), c.body]));
  const infoAt = seekHead(0, 0, 0).length, tracksAt = infoAt + info.length;
  const clustersAt = tracksAt + tracks.length + file.kept.reduce((sum, p) => sum + p.length, 0);
  const { cues, end } = cuesFor(cueTrack(bytes, file.tracks), file.clusters, clusterParts, clustersAt);
  return join([bytes.subarray(0, file.headerEnd),
               element(ID.segment, seekHead(infoAt, tracksAt, end), info, tracks, ...file.kept, ...clusterParts, cues)]);
}
