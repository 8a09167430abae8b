// The stage that holds the picture, the status line above it, and where
// the stage begins on the page, which every position of the pointer is
// measured from.

export const stage = document.getElementById("stage");
export const screen = document.getElementById("screen");
const statusLine = document.getElementById("status");
const ended = document.getElementById("ended");
const endedText = document.getElementById("ended-text");

export function say(text, isError) {
  forgetStageOrigin();  // the status line may now take more or fewer rows
  statusLine.textContent = text;
  statusLine.classList.toggle("error", !!isError);
}

// Adds to what the status line says (a link, say).
export function sayMore(...parts) {
  statusLine.append(...parts);
}

// The desktop cannot run: the stage says why instead of "Loading…".
export function fail(text) {
  stage.dataset.state = "failed";
  stage.dataset.reason = text;
  say(text, true);
}

// The desktop runs, has shut down or stopped at start-up: the stage shows
// the end over its last screen.
export function showState(state) {
  stage.dataset.state = state;
  ended.hidden = state === "running";
  if (state === "ended") endedText.textContent = "The desktop has shut down.";
  if (state === "stopped") endedText.textContent = "The desktop stopped at start-up.";
}

// The desktop starts anew: the end no longer shows.
export function hideEnd() {
  ended.hidden = true;
}

// ---- where the stage begins: positions relative to it, in CSS pixels ------

// Reading it makes the browser bring its layout up to date, which every
// move of the mouse would pay for, so moves use the place last read; it
// is read again after anything that may have moved the stage (its size or
// the bar's changed, the page scrolled or was resized, the status line
// changed) and at every press and release, which must land where the
// person pressed.
let stageOrigin = null;

export function forgetStageOrigin() {
  stageOrigin = null;
}
new ResizeObserver(forgetStageOrigin).observe(document.getElementById("bar"));
window.addEventListener("scroll", forgetStageOrigin, { capture: true, passive: true });
window.addEventListener("resize", forgetStageOrigin);

export function stagePoint(event) {
  if (stageOrigin === null) {
    const r = stage.getBoundingClientRect();
    stageOrigin = [r.left, r.top];
  }
  // The middle of the CSS pixel the pointer is in, as the other hosts take
  // the middle of a window point.
  return [Math.floor(event.clientX - stageOrigin[0]) + 0.5, Math.floor(event.clientY - stageOrigin[1]) + 0.5];
}

export function pressPoint(event) {
  forgetStageOrigin();
  return stagePoint(event);
}
