// A session as a link: the link's encoding and checks, which need no
// browser. Share makes the recording into a link whose fragment holds the
// script with the files it read (the module writes their entries: the
// examples by fingerprint, any other in full), deflated and in base64url:
// #script=... Opening it replays the script in a folder of its own and
// hands the desktop over, as ?script= does. The fragment never
// goes to a server, so the limit is what a link survives on its way
// through mail, chats and the places it is pasted: linkLimit characters,
// the whole link, longer ones are offered as the file instead. A minute or
// two of ordinary use fits.
export const linkLimit = 8192;
export const linkPrefix = "#script=";
export const largestScript = 16 << 20;  // the runner refuses longer scripts too

export function base64url(bytes) {
  let text = "";
  for (let at = 0; at < bytes.length; at += 0x8000) text += String.fromCharCode(...bytes.subarray(at, at + 0x8000));
  return btoa(text).replace(/\+/g, "-").replace(/\//g, "_").replace(/=+$/, "");
}

export function fromBase64url(text) {
  if (!/^[A-Za-z0-9_-]*$/.test(text)) throw new Error("The link's session is broken: it is not base64url.");
  try {
    return Uint8Array.from(atob(text.replace(/-/g, "+").replace(/_/g, "/")), (c) => c.charCodeAt(0));
  } catch {
    throw new Error("The link's session is broken: it is cut short.");
  }
}

export async function deflate(bytes) {
  const stream = new Blob([bytes]).stream().pipeThrough(new CompressionStream("deflate"));
  return new Uint8Array(await new Response(stream).arrayBuffer());
}

// Unpacks at most largestScript bytes, so a small link cannot fill the
// memory.
export async function inflate(bytes) {
  const reader = new Blob([bytes]).stream().pipeThrough(new DecompressionStream("deflate")).getReader();
  const parts = [];
  let size = 0;
  try {
    for (let part; !(part = await reader.read()).done;) {
      size += part.value.length;
      if (size > largestScript) throw new Error("The link's session is larger than 16 MiB unpacked.");
      parts.push(part.value);
    }
  } catch (error) {
    reader.cancel().catch(() => {});
    if (error.message.startsWith("The link's")) throw error;
    throw new Error("The link's session is broken: it does not unpack.");
  }
  return new Uint8Array(await new Blob(parts).arrayBuffer());
}

// The link to the page at `address` (its origin and path) that holds the
// script `bytes`.
export async function linkFor(address, bytes) {
  return address + linkPrefix + base64url(await deflate(bytes));
}

// The script a link's fragment `hash` holds, unpacked: a promise of
// { bytes } or { error }; null for a fragment that holds none.
export function scriptOfFragment(hash) {
  if (!hash.startsWith(linkPrefix)) return null;
  return Promise.resolve(hash.slice(linkPrefix.length)).then(fromBase64url).then(inflate)
    .then((bytes) => ({ bytes }), (error) => ({ error }));
}
