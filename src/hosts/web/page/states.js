// The desktop kept across visits, and named states. The module keeps the
// session in the working folder (egadesk-session.txt) and sends it to the
// browser's IndexedDB whenever the desktop rests; the page sends it too when
// it is hidden or frozen, as a phone's browser freezes and discards a tab in
// the background. A page loaded again plays it back (replays.js says so).
// Named states are the session so far saved as state files in the folder's
// states/ folder: save, restore, delete, download, and open a state file.
import * as border from "./border.js";
import { download } from "./names.js";
import { replay } from "./replays.js";
import { say, stage } from "./stage.js";

const statesFolder = border.folder + "/states";
const list = document.getElementById("states-list");
const nameField = document.getElementById("state-name");
const panel = document.getElementById("states-panel");
const opener = document.getElementById("state-file");

// The kept session goes to the browser once the desktop has rested a
// moment: not at every rest, which would write the folder at every move of
// the mouse and every key. The stage then says how long the kept session
// is that the browser holds.
const keepAfterMs = 1000;
let keepTimer = 0;
border.on.keptGrew = (bytes) => {
  clearTimeout(keepTimer);
  keepTimer = setTimeout(() => border.persist(() => { stage.dataset.keptSession = String(bytes); }), keepAfterMs);
};
border.on.keptSetAside = (text) => say(text, true);

// The tab going to the background may be the last chance to write.
document.addEventListener("visibilitychange", () => {
  if (document.visibilityState === "hidden" && border.running()) border.persist();
});
document.addEventListener("freeze", () => {
  if (border.running()) border.persist();
});

// A state's name as a file name: letters, digits, blanks, - and _ kept,
// anything else a _, at most 40 characters.
export function stateFileName(name) {
  const plain = name.trim().replace(/[^A-Za-z0-9 _-]/g, "_").slice(0, 40).trim();
  return plain ? plain + ".txt" : "";
}

function states() {
  return border.namesIn(statesFolder).filter((n) => n.endsWith(".txt")).sort();
}

function control(text, title, action) {
  const button = document.createElement("button");
  button.type = "button";
  button.className = "control";
  button.textContent = text;
  button.title = title;
  button.addEventListener("click", action);
  return button;
}

function showStates() {
  list.replaceChildren(...states().map((file) => {
    const name = file.slice(0, -4), path = statesFolder + "/" + file, item = document.createElement("li");
    item.dataset.state = name;
    const label = document.createElement("span");
    label.textContent = name;
    item.append(label,
      control("Restore", "Start the desktop afresh as it was in this state", () => restore(name, path)),
      control("Download", "Save this state as a file", () => download(border.readFile(path), "text/plain", file)),
      control("Delete", "Remove this state", () => {
        border.removeFromFolder("states/" + file);
        border.persist();
        say("The state " + name + " is deleted.");
        showStates();
      }));
    return item;
  }));
}

function restore(name, path, bytes) {
  try {
    say(replay(path ? "the state " + name : name, bytes || border.readFile(path)));
  } catch (error) {
    say(error.message, true);
  }
}

function save() {
  const file = stateFileName(nameField.value || "state " + (states().length + 1));
  if (!file) {
    say("A state needs a name of letters, digits, blanks, - or _.", true);
    return;
  }
  border.makeFolder(statesFolder);
  const error = border.saveState(statesFolder + "/" + file);
  if (error) {
    say("The state is not saved: " + error, true);
    return;
  }
  border.persist();
  nameField.value = "";
  say("The state " + file.slice(0, -4) + " is saved; States lists it.");
  showStates();
}

document.getElementById("states").addEventListener("click", () => {
  panel.hidden = !panel.hidden;
  if (!panel.hidden) showStates();
});
document.getElementById("save-state").addEventListener("click", save);
nameField.addEventListener("keydown", (event) => {
  if (event.key === "Enter") save();
});
opener.addEventListener("change", () => {
  const file = opener.files[0];
  opener.value = "";
  if (!file) return;
  file.arrayBuffer().then((buffer) => restore(file.name, null, new Uint8Array(buffer)),
    (error) => say(file.name + " cannot be read: " + error.message, true));
});
