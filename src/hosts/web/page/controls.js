// The controls on the bar: Record and Share (the session as a script, and
// as a link), Screenshot, Start again, Fullscreen and Restore examples.
import * as border from "./border.js";
import { confirmWith, folderChanged } from "./folder.js";
import { linkFor, linkLimit } from "./links.js";
import { download, savedName } from "./names.js";
import { compressedPng } from "./png.js";
import { endReplayForNewStart } from "./replays.js";
import { hideEnd, say, sayMore, stage } from "./stage.js";

const recordButton = document.getElementById("record");
let recordingPath = "";  // the recording under way or the last one, in the module's files

function restart() {
  hideEnd();
  endReplayForNewStart();
  border.restart();
  stage.focus();
}
document.getElementById("restart").addEventListener("click", restart);
document.getElementById("again").addEventListener("click", restart);

document.getElementById("fullscreen").addEventListener("click", () => {
  if (document.fullscreenElement) document.exitFullscreen();
  else stage.requestFullscreen().then(() => stage.focus(), (error) => say("No fullscreen: " + error, true));
});

// The screen as the runner writes it: the module's PNG, deflated here (or
// as it came, where this browser cannot).
document.getElementById("screenshot").addEventListener("click", () => {
  const stored = border.screenshot(), name = savedName(".png");
  compressedPng(stored).catch((error) => {
    console.warn("the screenshot is saved uncompressed: " + error);
    return stored;
  }).then((png) => download(png, "image/png", name));
  stage.focus();
});

// The examples back; a file of the folder that differs from its example
// is replaced only when the person says so, told which.
document.getElementById("restore").addEventListener("click", async () => {
  const replaced = border.changedExamples();
  if (replaced.length > 0 && !(await confirmWith("Restore examples replaces " + replaced.join(", ") +
      " with the example" + (replaced.length > 1 ? "s" : "") + ": the changes made to " +
      (replaced.length > 1 ? "them" : "it") + " are lost. Replace?", "Replace"))) {
    say("Nothing is restored; " + replaced.join(", ") + " stay" + (replaced.length > 1 ? "" : "s") + " as it is.");
    return;
  }
  border.restoreExamples();
  folderChanged();
  say("KAV.CFG and the example programs are back" + (replaced.length ? " (" + replaced.join(", ") + " replaced)" : "") +
      "; they count from the next start.");
});

// ---- Record: a new start, the session written as a script ------------------

recordButton.addEventListener("click", () => {
  const on = stage.dataset.recording !== "on";
  if (on) endReplayForNewStart();
  border.record(on);
  stage.focus();
});

border.on.recording = (on, path, error) => {
  stage.dataset.recording = on ? "on" : "off";
  recordButton.textContent = on ? "Stop recording" : "Record";
  if (error) say("The recording stopped: " + error, true);
  if (on) {
    recordingPath = path;
    say("Recording; the desktop started anew.");
  }
  if (!on && path) {
    recordingPath = path;
    download(border.readFile(path), "text/plain", savedName("recording"));
    if (!error) say("The recording is saved as a script: replay it here or with egadesk-headless.");
  }
};

// ---- Share: the recording as a link ------------------------------------------

function showLink(link) {
  say("The session is this link: ");
  const anchor = document.createElement("a");
  anchor.id = "shared";
  anchor.href = link;
  anchor.target = "_blank";
  anchor.textContent = "open or copy it";
  sayMore(anchor, ` (${link.length} characters)`);
  if (navigator.clipboard) navigator.clipboard.writeText(link).then(() => anchor.after(", copied"), () => {});
}

// The session goes with the files it read (links.js), in the link or in
// the file offered instead.
async function share(path) {
  try {
    const { bytes, note } = border.sharedSession(path);
    const link = await linkFor(location.origin + location.pathname, bytes);
    if (link.length <= linkLimit) {
      showLink(link);
      if (note) sayMore(" " + note);
      return;
    }
    download(bytes, "text/plain", savedName("recording"));
    say(`The session is too long for a link (${link.length} characters, at most ${linkLimit}): ` +
        "it is saved as a file instead, with the files it read, which Add files… replays." +
        (note ? " " + note : ""), true);
  } catch (error) {
    say("No link could be made: " + error.message, true);
  }
}

// Share while recording makes a link of the session so far, whole to its
// last entry, and the recording goes on: Stop recording still saves all of
// it as a file.
document.getElementById("share").addEventListener("click", () => {
  if (recordingPath && border.exists(recordingPath)) {
    share(recordingPath);
  } else {
    say("Record a session first: Share makes the recording into a link.", true);
  }
});
