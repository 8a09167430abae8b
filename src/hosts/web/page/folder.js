// The Files view: the working folder's files (name, size, changed), each
// opened in an editor, saved, downloaded, renamed or deleted, and a new
// program started from a template. The editor shows the checker's findings
// beside their lines as the person types (the module's own checker, the one
// egadesk-headless --check runs), and Run loads the program on the desktop
// through its menu and Load dialog, as a person does. KAV.CFG is checked
// before it is kept.
//
// The editor's turns: closed; open on a file of the folder (or on a new
// one, not yet named in the folder); each edit checks the text again; Save
// writes it (refused for a KAV.CFG the desktop would stop on); Run saves,
// then loads; Close, or opening another file, leaves it.
//
// Sections:
//   the list       the folder's rows and their buttons: open, download, rename, delete
//   the editor     opening, checking as typed, Save and Run
//   questions      confirm and rename asked in the page's own dialog
//   the controls   the view's toggle, the editor's buttons, folderChanged
import * as border from "./border.js";
import { download, kindOfFile } from "./names.js";
import { bytesOf, programName, template, textOf } from "./program-text.js";
import { say, stage } from "./stage.js";

const view = document.getElementById("files-view");
const toggle = document.getElementById("files-button");
const rows = document.querySelector("#file-list tbody");
const editor = document.getElementById("editor");
const nameField = document.getElementById("editor-name");
const text = document.getElementById("editor-text");
const gutter = document.getElementById("editor-lines");
const notes = document.getElementById("editor-notes");
const findingsList = document.getElementById("editor-findings");
const editorStatus = document.getElementById("editor-status");
const runButton = document.getElementById("editor-run");

let openName = null;  // the file open in the editor as the folder names it; null for a new one

function tell(message, isError) {
  editorStatus.textContent = message;
  editorStatus.classList.toggle("error", !!isError);
}

// ---- the list ------------------------------------------------------------------

function button(label, name, action) {
  const b = document.createElement("button");
  b.type = "button";
  b.className = "control";
  b.textContent = label;
  b.setAttribute("aria-label", label + " " + name);
  b.addEventListener("click", action);
  return b;
}

function showList() {
  rows.replaceChildren(...border.listFolder().map((file) => {
    const row = document.createElement("tr");
    row.dataset.name = file.name;
    const cells = [file.name, file.size + " bytes", file.changed.toLocaleString()].map((content) => {
      const cell = document.createElement("td");
      cell.textContent = content;
      return cell;
    });
    const actions = document.createElement("td");
    actions.append(button("Open", file.name, () => open(file.name)),
                   button("Download", file.name, () => download(border.readFromFolder(file.name),
                                                                "application/octet-stream", file.name)),
                   button("Rename", file.name, () => rename(file.name)),
                   button("Delete", file.name, () => remove(file.name)));
    row.append(...cells, actions);
    return row;
  }));
}

// The folder's name for `name` in any case of letters (the desktop finds
// files so), or null.
function inFolder(name) {
  const upper = name.toUpperCase();
  return border.listFolder().find((file) => file.name.toUpperCase() === upper)?.name ?? null;
}

function changed() {
  border.persist();
  showList();
}

// A plain file name: no folder in it, and not one the folder holds in any
// case (the desktop would not tell the two apart).
function problemWithName(name, except = null) {
  if (!name || name === "." || name === ".." || /[/\\:\0]/.test(name)) return "a file name holds no / \\ or :";
  const there = inFolder(name);
  if (there !== null && there !== except) return "the folder holds " + there + " already";
  return "";
}

async function rename(name) {
  const to = await ask("Rename " + name + " to:", name);
  if (to === null || to === name) return;
  const problem = problemWithName(to, name);
  if (problem) return say(name + " is not renamed: " + problem, true);
  border.renameInFolder(name, to);
  if (openName === name) {
    openName = to;
    nameField.value = to;
    check();
  }
  changed();
  say(name + " is renamed " + to + (programName(to) || kindOfFile(to) !== "program" ? "" :
      "; the Load dialog cannot type that name (1 to 8 letters, digits or _, then .ZEP)"));
}

async function remove(name) {
  if (!(await confirmWith("Delete " + name + " from the folder?", "Delete"))) return;
  border.removeFromFolder(name);
  if (openName === name) closeEditor();
  changed();
  say(name + " is deleted.");
}

// ---- the editor ----------------------------------------------------------------

function open(name) {
  openName = name;
  nameField.value = name;
  text.value = textOf(border.readFromFolder(name));
  editor.hidden = false;
  tell("");
  check();
  text.focus();
}

function startNew() {
  let n = 1;
  while (inFolder(`NEW${n}.ZEP`) !== null) ++n;
  openName = null;
  nameField.value = `NEW${n}.ZEP`;
  text.value = textOf(bytesOf(template).bytes);
  editor.hidden = false;
  tell("A new program: Save puts it into the folder under its name.");
  check();
  text.focus();
}

function closeEditor() {
  openName = null;
  editor.hidden = true;
  toggle.focus();
}

// The checker's findings beside their lines: a note in the row of each
// line that has one (the first of them, all of them in its tooltip), and
// the whole list below for whoever reads it line by line.
function check() {
  const name = nameField.value.trim() || "NEW.ZEP";
  const { bytes } = bytesOf(text.value);
  const report = border.check(name, bytes);
  const lineCount = text.value.split("\n").length;
  const byLine = new Map();
  const problems = report.findings.filter((f) => f.severity !== "note");
  for (const f of problems) byLine.set(f.line, [...(byLine.get(f.line) ?? []), f]);
  gutter.replaceChildren(...Array.from({ length: lineCount }, (_, i) => {
    const row = document.createElement("div");
    row.textContent = String(i + 1);
    if (byLine.has(i + 1)) row.className = "flagged";
    return row;
  }));
  notes.replaceChildren(...Array.from({ length: lineCount }, (_, i) => {
    const row = document.createElement("div");
    const here = byLine.get(i + 1);
    row.dataset.line = String(i + 1);
    if (here) {
      row.className = here.some((f) => f.severity === "error") ? "error" : "warning";
      row.textContent = here.map((f) => `${f.column}: ${f.message}`).join(" | ");
      row.title = row.textContent;
    }
    return row;
  }));
  findingsList.replaceChildren(...problems.map((f) => {
    const item = document.createElement("li");
    item.dataset.line = String(f.line);
    item.textContent = (f.line > 0 ? `line ${f.line}, column ${f.column}: ` : "") + `${f.severity}: ${f.message}`;
    return item;
  }), ...report.windows.map((w) => {
    const item = document.createElement("li");
    item.className = "window";
    item.textContent = `line ${w.line}: window ${w.slot}, (${w.x1}, ${w.y1}) to (${w.x2}, ${w.y2}), title "${w.title}"`;
    return item;
  }));
  findingsList.dataset.problems = String(problems.length);
  runButton.disabled = kindOfFile(name) !== "program";
  return report;
}

// The gutter and the notes scroll with the text, so each stays beside its line.
text.addEventListener("scroll", () => {
  gutter.scrollTop = notes.scrollTop = text.scrollTop;
});
text.addEventListener("input", check);
nameField.addEventListener("input", check);

// Writes the editor's text under its name; false, with the reason said,
// when it is not kept.
function save() {
  const name = nameField.value.trim();
  const problem = problemWithName(name, openName);
  if (problem) {
    tell(name + " is not saved: " + problem, true);
    return false;
  }
  const { bytes, unwritable } = bytesOf(text.value);
  if (kindOfFile(name) === "config") {
    const error = border.check(name, bytes).findings.find((f) => f.severity === "error");
    if (error) {
      tell("KAV.CFG is not saved: " + (error.line > 0 ? `line ${error.line}: ` : "") + error.message +
           "; the folder's KAV.CFG is kept", true);
      return false;
    }
  }
  if (openName !== null && openName !== name) border.removeFromFolder(openName);
  border.writeToFolder(name, bytes);
  openName = name;
  changed();
  tell(name + " is saved (" + bytes.length + " bytes, lines ending in CR LF)" +
       (unwritable ? `; ${unwritable} characters beyond the PC character set are saved as ?` : "") +
       (kindOfFile(name) === "config" ? "; it counts from the next start" : "") + ".");
  return true;
}

function run() {
  const name = nameField.value.trim(), program = programName(name);
  if (!program) return tell(name + " is not run: the Load dialog takes 1 to 8 letters, digits or _, then .ZEP", true);
  if (!save()) return;
  const why = border.run(program);
  if (why) return tell(name + " is not run: " + why, true);
  tell(name + " is saved and loading through the desktop's Load dialog (" + program + ").");
  stage.focus();
}

function downloadOpen() {
  download(bytesOf(text.value).bytes, "application/octet-stream", nameField.value.trim() || "NEW.ZEP");
}

// ---- questions, in the page's own dialog ------------------------------------------

const dialog = document.getElementById("ask");
const question = document.getElementById("ask-text");
const answerField = document.getElementById("ask-answer");
const yes = document.getElementById("ask-yes");

// Resolves with true for `yesLabel`, false for Cancel or Esc.
export function confirmWith(message, yesLabel) {
  return showDialog(message, yesLabel, null).then((answer) => answer !== null);
}

// Resolves with the text the person gave, or null.
function ask(message, value) {
  return showDialog(message, "Rename", value);
}

// The answer goes to the one question open: "yes" (with the text given,
// or "") or null for Cancel and Esc.
let answered = null;

function showDialog(message, yesLabel, value) {
  question.textContent = message;
  yes.textContent = yesLabel;
  answerField.hidden = value === null;
  answerField.value = value ?? "";
  dialog.showModal();
  (value === null ? yes : answerField).focus();
  return new Promise((resolve) => {
    answered = (isYes) => resolve(isYes ? (value === null ? "" : answerField.value.trim()) : null);
  });
}

function finish(isYes) {
  const resolve = answered;
  answered = null;
  if (dialog.open) dialog.close();
  if (resolve) resolve(isYes);
}
yes.addEventListener("click", (event) => {
  event.preventDefault();
  finish(true);
});
document.getElementById("ask-no").addEventListener("click", () => finish(false));
dialog.addEventListener("close", () => finish(false));  // Esc

// ---- the controls -------------------------------------------------------------------

toggle.addEventListener("click", () => {
  const opening = view.hidden;
  view.hidden = !opening;
  toggle.setAttribute("aria-expanded", String(opening));
  if (opening) showList();
});
document.getElementById("new-program").addEventListener("click", startNew);
document.getElementById("editor-save").addEventListener("click", save);
runButton.addEventListener("click", run);
document.getElementById("editor-download").addEventListener("click", downloadOpen);
document.getElementById("editor-close").addEventListener("click", closeEditor);

// The folder changed from elsewhere (files added, the examples back): the
// list shows it.
export function folderChanged() {
  if (!view.hidden) showList();
}
