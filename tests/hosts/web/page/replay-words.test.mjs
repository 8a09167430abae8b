// What the status line says of a replay, without a browser: a sentence
// begins with a capital and names the script in its own letters, and a
// link's script is "the link's session" in mid-sentence.
import assert from "node:assert/strict";
import test from "node:test";
import { replayCutText, replayingText, replayName }
  from "../../../../src/hosts/web/page/replay-words.js";

test("a replay is named as a sentence needs, from a file or a link", () => {
  const pace = "at its recorded pace";
  const cases = [
    { name: "tour.txt", fromLink: false, playing: "Replaying tour.txt, at its recorded pace…",
      cut: "The replay of tour.txt stopped: the desktop started anew." },
    { name: "The link's session", fromLink: true, playing: "Replaying the link's session, at its recorded pace…",
      cut: "The replay of the link's session stopped: the desktop started anew." },
  ];
  for (const { name, fromLink, playing, cut } of cases) {
    assert.equal(replayingText(name, pace, fromLink), playing);
    assert.equal(replayCutText(replayName(name, fromLink)), cut);
  }
});
