// Replays: scripts in the headless runner's format, played from the next
// start. ?script=NAME plays a script of the working folder (tour.txt comes
// with the examples), or else one fetched from beside the page; a link's
// #script= plays instead when there is one. Either waits for the first
// start, which fills the folder on a first visit. A link's session plays in
// a folder of its own (the module's), with the files it carries; what it
// read and does not name is said when it ends.
import { desktopState } from "./a11y.js";
import * as border from "./border.js";
import { scriptOfFragment } from "./links.js";
import { ownFolderText, replayCutText, replayEndedText, replayingText, replayName } from "./replay-words.js";
import { hideEnd, say, showState, stage } from "./stage.js";

let namedScriptDone = false;
let playing = "";  // the replay as a replayName, for what the status line says of it
let linked = scriptOfFragment(location.hash);

// Starts the desktop anew playing the script; returns what to tell the
// person, and throws when the script is refused. A script from a link may
// not write files.
export function replay(name, bytes, fromLink = false) {
  const error = border.replay(bytes, fromLink);
  if (error) throw new Error(name + ": " + error);
  stage.dataset.replay = "playing";
  playing = replayName(name, fromLink);
  hideEnd();
  stage.focus();
  return replayingText(name, border.replayPace(), fromLink);
}

// A replay under way ends when the desktop starts anew without a script.
export function endReplayForNewStart() {
  if (stage.dataset.replay !== "playing") return;
  stage.dataset.replay = "done";
  say(replayCutText(playing));
}

function playLinkedScript(unpacking) {
  unpacking.then(({ bytes, error }) => {
    if (error) throw error;
    say(replay("The link's session", bytes, true));
  }).catch((error) => say(error.message, true));
}

window.addEventListener("hashchange", () => {
  if ((linked = scriptOfFragment(location.hash)) && stage.dataset.state !== "loading") playLinkedScript(linked);
});

function playNamedScript() {
  if (namedScriptDone) return;
  namedScriptDone = true;
  if (linked) {
    playLinkedScript(linked);
    return;
  }
  const named = new URLSearchParams(location.search).get("script");
  const kept = named && !/[/\\]/.test(named) && border.folder + "/" + named;
  if (kept && border.exists(kept)) {
    try {
      say(replay(named, border.readFile(kept)));
    } catch (error) {
      say(error.message, true);
    }
  } else if (named) {
    fetch(named).then((response) => {
      if (!response.ok) throw new Error(named + ": " + response.status + " " + response.statusText);
      return response.arrayBuffer();
    }).then((buffer) => say(replay(named, new Uint8Array(buffer)))).catch((error) => say(error.message, true));
  }
}

border.on.state = (state) => {
  showState(state);
  desktopState(state);
  if (state === "running") setTimeout(playNamedScript, 0);
};

// A replay the page did not ask for is the kept session, played back at
// the first start (states.js).
border.on.replayEnded = (error, how, note) => {
  stage.dataset.replay = "done";
  if (!playing) {
    stage.dataset.resumed = error ? "failed" : "1";
    say(error ? "The desktop could not be resumed: " + error : "The desktop is back as you left it.", !!error);
    return;
  }
  const { text, isError } = replayEndedText(playing, error, how);
  const where = !error && !how && border.inOwnFolder() ? " " + ownFolderText : "";
  say(text + where + (note ? " " + note : ""), isError || !!note);
};
