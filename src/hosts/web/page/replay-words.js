// What the status line says of a replay: that it plays and at which pace
// (the module's words for it), and how it ended. They need no browser.

// The replay as the status line names it at the start of a sentence.
export function replayName(name, fromLink) {
  return fromLink ? "The replay of the link's session" : "The replay of " + name;
}

// The status while the script `name` plays at `pace` ("at its recorded
// pace"); a link's script is "the link's session".
export function replayingText(name, pace, fromLink) {
  return "Replaying " + (fromLink ? "the link's session" : name) + ", " + pace + "…";
}

// How the replay `replay` (a replayName) ended: `error` when it stopped,
// else `how`, the desktop's end that came first ("ended", "stopped"), or
// "" when the script is over and the person goes on.
export function replayEndedText(replay, error, how) {
  if (error) return { text: replay + " stopped: " + error, isError: true };
  if (how === "ended") return { text: replay + " has ended with the desktop's shut-down; \u201cStart again\u201d starts it anew." };
  if (how === "stopped") return { text: replay + " has ended with the desktop's stop at start-up." };
  return { text: replay + " has ended; the desktop is yours from here." };
}

// Where the desktop works after a link's replay, or one of a script that
// names the files it read.
export const ownFolderText = "It works in a folder of its own: this page's examples with the files the session " +
  "carries; your files are not used, and \u201cStart again\u201d returns to them.";

// A replay under way that a new start without a script ends.
export function replayCutText(replay) {
  return replay + " stopped: the desktop started anew.";
}
