// Files the person adds, through the chooser or by dropping them on the
// stage: program files, KAV.CFG, scripts; and the working folder kept in
// the browser's IndexedDB.
import * as border from "./border.js";
import { folderChanged } from "./folder.js";
import { kindOfFile } from "./names.js";
import { replay } from "./replays.js";
import { say, stage } from "./stage.js";

border.on.folderRead = (error) => {
  if (error) say("Could not read the files kept in this browser: " + error, true);
};
border.on.persisting = () => {
  stage.dataset.saved = "0";
};
// The desktop shows nothing when "Load" finds every window slot taken.
border.on.said = (text) => say(text, true);
border.on.persisted = (error) => {
  if (error) say("Could not keep the files in this browser: " + error, true);
  else stage.dataset.saved = "1";
};

// Takes or refuses one file of a choice; `choice` says whether a script
// was chosen already (one plays at a time) and whether the folder changed.
function takeFile(file, bytes, choice) {
  const kind = kindOfFile(file.name);
  if (kind === "config" || kind === "program") {
    const answer = border.addProgram(file.name, bytes);
    choice.changed ||= !answer.refused;
    return answer;
  }
  if (kind === "script") {
    if (choice.script) return { text: file.name + " is not played: " + choice.script + " plays", refused: true };
    try {
      const text = replay(file.name, bytes);
      choice.script = file.name;
      return { text };
    } catch (error) {
      return { text: error.message, refused: true };
    }
  }
  return { text: file.name + " is neither a program file (.ZEP), a KAV.CFG nor a script (.txt)", refused: true };
}

// Each file of a choice is taken or refused on its own; what was taken is
// kept, and the status line has a line for every file.
function addFiles(files) {
  const list = Array.from(files);
  if (list.length === 0) return;
  Promise.all(list.map((file) => file.arrayBuffer().then((buffer) => new Uint8Array(buffer), (error) => error)))
    .then((contents) => {
      const choice = { script: "", changed: false };
      const answers = list.map((file, i) => contents[i] instanceof Uint8Array
        ? takeFile(file, contents[i], choice)
        : { text: file.name + " cannot be read: " + contents[i].message, refused: true });
      if (choice.changed) {
        border.persist();
        folderChanged();
      }
      say(answers.map((a) => a.text).join("\n"), answers.some((a) => a.refused));
    });
}

const chooser = document.getElementById("files");
chooser.addEventListener("change", () => {
  addFiles(chooser.files);
  chooser.value = "";
  stage.focus();
});
stage.addEventListener("dragover", (event) => {
  event.preventDefault();
  stage.classList.add("dropping");
});
stage.addEventListener("dragleave", () => stage.classList.remove("dropping"));
stage.addEventListener("drop", (event) => {
  event.preventDefault();
  stage.classList.remove("dropping");
  addFiles(event.dataTransfer.files);
  stage.focus();
});
