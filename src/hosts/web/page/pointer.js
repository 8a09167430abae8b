// The pointer and the cursor. Pointer Events bring mouse, pen and touch
// along one path; a mouse or pen reports its buttons as they are, a finger
// through the gestures of touch.js on the picture (direct: the finger is
// the pointer), or of touchpad.js in the touchpad mode (the finger moves
// the pointer by its strokes, on the picture and, upright, on the pad
// below it). The desktop's pointer is the canvas's cursor, made from the
// images the module hands over.
import * as border from "./border.js";
import { focusStage, pressedBy, showKeyboardControl } from "./keys.js";
import { hideLoupe, showLoupe } from "./loupe.js";
import { pressPoint, say, screen, stage, stagePoint } from "./stage.js";
import { Gestures } from "./touch.js";
import { Touchpad } from "./touchpad.js";
import { pinch, pixelPoint, screenPixel, wholePoint } from "./zoomed.js";

const { left: leftBit, right: rightBit } = border.buttons;
let heldButtons = 0;  // buttons this page saw go down and not yet up

// ---- the desktop's pointer as the canvas's cursor ------------------------

// The cursor's images as PNG data URLs, hot spot at the tip (top-left):
// the arrow at the picture's size, and a smaller one where the browser
// refuses that one at the page's edges; none while the pointer is
// painted into the picture instead.
const cursorImages = [null, null];

function makeCursorImage(argb, w, h) {
  const canvas = document.createElement("canvas");
  canvas.width = w;
  canvas.height = h;
  const context = canvas.getContext("2d");
  const image = context.createImageData(w, h);
  for (let i = 0; i < w * h; ++i) {
    const p = argb[i];
    image.data.set([p >>> 16 & 255, p >>> 8 & 255, p & 255, p >>> 24], 4 * i);
  }
  context.putImageData(image, 0, 0);
  return canvas.toDataURL("image/png");
}

border.on.makeCursor = (choice, argb, w, h) => {
  cursorImages[choice] = argb ? makeCursorImage(argb, w, h) : null;
};

// 0: none over the picture (the driver hides the pointer, or the picture
// carries it), 1: the desktop's pointer, 2: the page's own.
border.on.cursor = (cursor) => {
  const images = cursorImages.filter((image) => image !== null).map((image) => `url("${image}") 0 0, `);
  screen.style.cursor = cursor === 2 ? "" : cursor === 1 && cursorImages[0] ? images.join("") + "auto" : "none";
};

// ---- buttons and moves ------------------------------------------------------

function buttonBit(event) {
  return event.button === 0 ? leftBit : event.button === 2 ? rightBit : 0;
}

// Moves and presses at stage positions of the whole picture; in the
// touchpad mode the touchpad goes on from where they leave the pointer.
// Out of it the touchpad is told nothing (finding the pixel reads the
// page's layout, at every move), and the mode starts from where the
// desktop's pointer is.
function sendMove(point) {
  if (touchpadOn) touchpad.place(screenPixel(point));
  border.move(point);
}

function sendButton(point, bit, down) {
  if (down) heldButtons |= bit;
  else heldButtons &= ~bit;
  if (touchpadOn) touchpad.place(screenPixel(point));
  border.button(point, bit, down);
}

// A finger has no cursor: while the last input on the picture came from
// one, the picture carries the desktop's pointer; a mouse or pen that
// moves again takes the canvas's cursor back.
let fingerLast = false;
function inputFromFinger(finger) {
  if (finger === fingerLast || !border.running()) return;
  fingerLast = finger;
  border.finger(finger);
}

const clock = { now: () => performance.now(), after: (ms, fn) => setTimeout(fn, ms), cancel: (timer) => clearTimeout(timer) };
// A finger on the picture gives stage positions as seen, which may be zoomed.
const gestures = new Gestures({ move: (p) => sendMove(wholePoint(p)), button: (p, bit, down) => sendButton(wholePoint(p), bit, down),
                                pinch }, clock);
const touchpad = new Touchpad({ move: (pixel) => border.move(pixelPoint(pixel)),
                                button: (pixel, bit, down) => sendButton(pixelPoint(pixel), bit, down) }, clock);

// ---- the touchpad mode, chosen with its control and kept in the browser ----

const touchpadButton = document.getElementById("touchpad");
const pad = document.getElementById("pad");
const touchpadKey = "egadesk-touchpad";
let touchpadOn = false;

function setTouchpad(on) {
  if (on && !touchpadOn && border.running()) touchpad.place(border.pointerPixel());
  touchpadOn = on;
  touchpadButton.setAttribute("aria-pressed", on ? "true" : "false");
  pad.hidden = !on;
  try {
    localStorage.setItem(touchpadKey, on ? "on" : "off");
  } catch {
    // a browser that keeps nothing: the mode lasts as long as the page
  }
}
try {
  setTouchpad(localStorage.getItem(touchpadKey) === "on");
} catch {
  setTouchpad(false);
}
touchpadButton.addEventListener("click", () => {
  setTouchpad(!touchpadOn);
  if (touchpadOn) inputFromFinger(true);  // the pointer shows where the strokes take it from
  say(touchpadOn ? "Touchpad: stroke to move the pointer, tap to click, tap and touch again to drag, " +
                   "two fingers to open the menu." : "The finger is the pointer again.");
});

stage.addEventListener("pointerdown", (event) => {
  if (event.pointerType === "touch") {
    touchDown(event);
    return;
  }
  const bit = buttonBit(event);
  pressedBy(false);
  inputFromFinger(false);
  focusStage();
  if (!border.running() || bit === 0 || event.target.closest("#ended")) return;
  event.preventDefault();
  sendButton(wholePoint(pressPoint(event)), bit, true);
});
// Moves and releases are followed beyond the stage while a button is
// held, so a drag that leaves it ends where the pointer let go. A second
// button pressed or let go while one is held comes as a move whose
// `button` names it.
window.addEventListener("pointerup", (event) => {
  if (event.pointerType === "touch") {
    if (touchpad.follows(event.pointerId)) touchpad.up(event.pointerId);
    if (gestures.follows(event.pointerId)) gestures.up(event.pointerId, pressPoint(event));
    if (gestures.idle) hideLoupe();
    return;
  }
  const bit = buttonBit(event);
  if (!border.running() || (heldButtons & bit) === 0) return;
  sendButton(wholePoint(pressPoint(event)), bit, false);
});
window.addEventListener("pointermove", (event) => {
  if (event.pointerType === "touch") {
    if (touchpad.follows(event.pointerId)) touchpad.move(event.pointerId, [event.clientX, event.clientY]);
    if (gestures.follows(event.pointerId)) {
      gestures.move(event.pointerId, stagePoint(event));
      followLoupe(event);
    }
    return;
  }
  if (!border.running()) return;
  if (heldButtons === 0 && !stage.contains(event.target)) return;
  inputFromFinger(false);
  const bit = buttonBit(event);
  if (bit !== 0) {
    const down = (event.buttons & (bit === leftBit ? 1 : 2)) !== 0;
    if (down !== ((heldButtons & bit) !== 0)) sendButton(pressPoint(event), bit, down);
  }
  sendMove(wholePoint(stagePoint(event)));
});
// The browser took the touch back (a system gesture): whatever it held
// lets go.
window.addEventListener("pointercancel", (event) => {
  if (event.pointerType !== "touch" || !(gestures.follows(event.pointerId) || touchpad.follows(event.pointerId))) return;
  gestures.drop();
  touchpad.drop();
  hideLoupe();
  heldButtons = 0;
  border.releaseButtons();
});
stage.addEventListener("contextmenu", (event) => event.preventDefault());
pad.addEventListener("pointerdown", (event) => {
  if (event.pointerType === "touch") touchDown(event);
});
pad.addEventListener("contextmenu", (event) => event.preventDefault());
window.addEventListener("blur", () => {
  if (!border.running()) return;
  heldButtons = 0;
  gestures.drop();
  touchpad.drop();
  hideLoupe();
  border.releaseButtons();
});

function touchDown(event) {
  const onPad = touchpadOn && (event.target === screen || event.target === pad);
  if (!border.running() || !(onPad || (!touchpadOn && event.target === screen))) return;
  event.preventDefault();
  pressedBy(true);
  inputFromFinger(true);
  showKeyboardControl();
  if (onPad) {
    if (touchpad.idle && gestures.idle) focusStage();
    touchpad.down(event.pointerId, [event.clientX, event.clientY]);
    return;
  }
  const point = pressPoint(event);
  if (gestures.idle) focusStage();
  gestures.down(event.pointerId, point);
  followLoupe(event);
}

// The loupe shows what the finger would press while one finger works the
// picture; a pinch has none.
function followLoupe(event) {
  const state = gestures.state;
  if (state === "pending" || state === "pressing" || state === "dragging" || state === "holding")
    showLoupe([event.clientX, event.clientY], screenPixel(wholePoint(stagePoint(event))));
  else hideLoupe();
}

// Typing through the phone's keyboard once the fingers have left: the
// pointer is no longer painted over what is typed (the canvas's cursor,
// which a finger does not show, takes it) until a finger comes back.
for (const type of ["beforeinput", "keydown"]) {
  document.getElementById("typing").addEventListener(type, () => {
    if (gestures.idle && touchpad.idle) inputFromFinger(false);
  });
}
