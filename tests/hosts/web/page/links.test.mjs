// A session as a link, without a browser: a script goes into the link and
// comes out whole, and a link that is broken, cut or too large unpacked
// says so.
import assert from "node:assert/strict";
import test from "node:test";
import zlib from "node:zlib";
import { base64url, largestScript, linkFor, linkPrefix, scriptOfFragment }
  from "../../../../src/hosts/web/page/links.js";

const fragmentOf = (link) => link.slice(link.indexOf("#"));

test("a script comes out of its link byte for byte, whatever its bytes and length", async () => {
  const scripts = [
    new Uint8Array(0),
    new TextEncoder().encode("idle 2\nmove 10 20\nclick left\n"),
    Uint8Array.from({ length: 0x8000 * 2 + 77 }, (_, i) => (i * 7919) & 255),  // every byte, past a chunk
  ];
  for (const bytes of scripts) {
    const link = await linkFor("https://example.org/desk/", bytes);
    assert.ok(link.startsWith("https://example.org/desk/" + linkPrefix), link.slice(0, 60));
    assert.match(fragmentOf(link).slice(linkPrefix.length), /^[A-Za-z0-9_-]*$/, "the fragment is base64url");
    assert.deepEqual(await scriptOfFragment(fragmentOf(link)), { bytes });
  }
});

test("a broken link says what is wrong with it, and a fragment without a script is none", async () => {
  const packed = (bytes) => linkPrefix + base64url(zlib.deflateSync(bytes));
  const cases = [
    { fragment: linkPrefix + "abc$def", error: "The link's session is broken: it is not base64url." },
    { fragment: linkPrefix + "A", error: "The link's session is broken: it is cut short." },
    { fragment: linkPrefix + base64url(new TextEncoder().encode("not deflated at all")),
      error: "The link's session is broken: it does not unpack." },
    { fragment: packed(Buffer.alloc(64)).slice(0, -6), error: "The link's session is broken: it does not unpack." },
    { fragment: packed(Buffer.alloc(largestScript + 1)),
      error: "The link's session is larger than 16 MiB unpacked." },
  ];
  for (const { fragment, error } of cases) {
    const result = await scriptOfFragment(fragment);
    assert.equal(result.error?.message, error, fragment.slice(0, 40));
  }
  const largest = await scriptOfFragment(packed(Buffer.alloc(largestScript)));
  assert.equal(largest.bytes?.length, largestScript, "a script of exactly 16 MiB is taken");
  for (const fragment of ["", "#", "#scripts=abc", "#other=1"]) assert.equal(scriptOfFragment(fragment), null);
});
