// Keys: the desktop's while the stage has the focus; and typing on a
// phone. A phone brings up its keyboard for a focused text field only, so
// a hidden one takes its typing. Phone keyboards often send no usable
// keydown (the key is "Unidentified"); what they type comes as
// beforeinput, or, for a word still being composed, only as the field's
// new text, handed on as the difference from what the desktop was given.
// The field keeps one blank, so Backspace has something to delete and is
// reported even when the desktop's field is empty.
import * as border from "./border.js";
import { stage } from "./stage.js";

const typing = document.getElementById("typing");
const keyboardButton = document.getElementById("keyboard");
const escButton = document.getElementById("esc");
const blank = " ";
let given = blank;          // the hidden field's text as the desktop was given it
let lastTouched = false;    // the last press on the picture was a finger's
let raisedForField = false; // the keyboard came up because a desktop field took the keys

// Tab and Shift+Tab are the page's: they take the focus on to the page's
// other controls and back (the desktop drops Tab in a field and has no use
// for it elsewhere), so the keyboard is never trapped in the desktop. Keys
// on the accessibility tree's nodes, inside the stage, are the tree's.
stage.addEventListener("keydown", (event) => {
  if (!border.running() || event.isComposing || event.target !== stage || event.key === "Tab") return;
  if (border.key(event.key, event.ctrlKey, event.altKey, event.metaKey)) event.preventDefault();
});

// The last press on the picture was a finger's (`touched`) or a mouse's.
export function pressedBy(touched) {
  lastTouched = touched;
}

// While the phone's keyboard is up its field keeps the focus; otherwise
// the stage takes it, so keys go to the desktop.
export function focusStage() {
  if (document.activeElement !== typing) stage.focus();
}

export function showKeyboardControl() {
  keyboardButton.hidden = false;
  escButton.hidden = false;
  document.getElementById("touchpad").hidden = false;
}
if (navigator.maxTouchPoints > 0 || matchMedia("(any-pointer: coarse)").matches) showKeyboardControl();

function clearTyping() {
  typing.value = given = blank;
  typing.setSelectionRange(blank.length, blank.length);
}

function raiseKeyboard(forField) {
  raisedForField = forField;
  clearTyping();
  typing.focus({ preventScroll: true });
}

function lowerKeyboard() {
  raisedForField = false;
  typing.blur();
  stage.focus({ preventScroll: true });
}

// A tap into a text field of the desktop brings the keyboard up by
// itself, and it goes down when the field lets the keys go.
border.on.fieldFocus = (focused) => {
  if (focused && lastTouched && document.activeElement !== typing) raiseKeyboard(true);
  if (!focused && raisedForField && document.activeElement === typing) lowerKeyboard();
};

keyboardButton.addEventListener("click", () => {
  if (document.activeElement === typing) lowerKeyboard();
  else raiseKeyboard(false);
});

// Esc leaves the phone's keyboard up: a press on it takes no focus.
escButton.addEventListener("pointerdown", (event) => event.preventDefault());
escButton.addEventListener("click", () => typeKey("Escape"));

// A key as KeyboardEvent.key names it, without modifiers.
function typeKey(key) {
  if (!border.running()) return;
  border.key(key === "\n" ? "Enter" : key, false, false, false);
}

typing.addEventListener("keydown", (event) => {
  if (!border.running() || event.isComposing || event.key === "Unidentified" || event.key === "Process") return;
  if (border.key(event.key, event.ctrlKey, event.altKey, event.metaKey)) event.preventDefault();
});
typing.addEventListener("beforeinput", (event) => {
  if (!event.cancelable || event.isComposing) return;  // seen as the field's new text
  const kind = event.inputType;
  const keys = kind === "insertText" ? Array.from(event.data || "")
    : kind === "deleteContentBackward" ? ["Backspace"]
    : kind === "insertLineBreak" || kind === "insertParagraph" ? ["Enter"] : null;
  if (keys === null) return;
  event.preventDefault();
  keys.forEach(typeKey);
});
typing.addEventListener("input", (event) => {
  const was = Array.from(given), now = Array.from(typing.value);
  let same = 0;
  while (same < was.length && same < now.length && was[same] === now[same]) ++same;
  for (let i = same; i < was.length; ++i) typeKey("Backspace");
  now.slice(same).forEach(typeKey);
  given = typing.value;
  if (!event.isComposing) clearTyping();
});
// Some browsers send the composed word's last input after compositionend:
// the field is cleared once that has been handed on.
typing.addEventListener("compositionend", () => setTimeout(() => {
  if (typing.value === given) clearTyping();
}, 0));
