// The zoomed picture: two fingers pinch the picture larger (up to
// largestZoom times) and pan it; it stays so while the person works it,
// until a double tap on the zoom control shows the whole desktop again.
// The enlarged part is drawn from the screen's own pixels without
// smoothing, so every pixel stays a crisp block. Positions on the stage
// are given to the desktop as where they lie on the whole picture.
import { afterDrawing } from "./picture.js";
import { say, screen, stage } from "./stage.js";
import { heldView, pinched, shownPart, unzoomed, wholeView } from "./zoom.js";
import { stepsPerPoint } from "./border.js";

const picture = document.getElementById("picture");
const zoomed = document.getElementById("zoomed");
const zoomedContext = zoomed.getContext("2d");
const control = document.getElementById("zoom");
let view = wholeView;
let box = { x: 0, y: 0, w: 1, h: 1 };  // the whole picture on the stage, in CSS pixels
let pinchStart = null;                 // { from: the pinch's first touch, view: the view then }
const viewListeners = [];
let toldView = wholeView;              // the view the listeners last heard of

// Where the picture lies on the stage, in CSS pixels, as picture.js placed it.
function placedBox() {
  const number = (value) => parseFloat(value) || 0;
  const s = screen.style;
  return { x: number(s.left), y: number(s.top), w: Math.max(1, number(s.width)), h: Math.max(1, number(s.height)) };
}

function draw() {
  const now = placedBox();
  if (now.w !== box.w || now.h !== box.h) {
    // The stage changed size: the same part of the desktop stays in view.
    const k = now.w / box.w;
    view = heldView({ scale: view.scale, x: view.x * k, y: view.y * (now.h / box.h) }, now.w, now.h);
  }
  box = now;
  if (view !== toldView) {
    toldView = view;
    viewListeners.forEach((fn) => fn());
  }
  const on = view.scale > 1;
  if (!on && zoomed.hidden) return;  // the whole picture, already shown as it is: nothing to write
  zoomed.hidden = !on;
  control.hidden = !on;
  if (!on) return;
  control.textContent = `Zoom ${view.scale.toFixed(1)}×`;
  for (const side of ["left", "top", "width", "height"]) zoomed.style[side] = screen.style[side];
  if (zoomed.width !== screen.width || zoomed.height !== screen.height) {
    zoomed.width = screen.width;
    zoomed.height = screen.height;
  }
  const part = shownPart(view, box.w, box.h);
  zoomedContext.imageSmoothingEnabled = false;
  zoomedContext.drawImage(picture, part.x, part.y, part.w, part.h, 0, 0, zoomed.width, zoomed.height);
}
afterDrawing(draw);

// The view shown: the whole picture `scale` times enlarged and shifted by
// (x, y) CSS pixels ({ scale: 1, x: 0, y: 0 } when not zoomed); `fn` is
// called whenever it changes.
export function zoomView() {
  return view;
}
export function afterViewChange(fn) {
  viewListeners.push(fn);
}

// A stage position as seen (on the zoomed picture) to where it lies on
// the whole picture, which is what the desktop is told.
export function wholePoint(point) {
  if (view.scale === 1) return point;
  const [u, v] = unzoomed(view, [point[0] - box.x, point[1] - box.y]);
  return [box.x + u, box.y + v];
}

// The screen pixel the desktop takes a stage position of the whole
// picture for: the module's own arithmetic, its ninths of a CSS pixel
// taken at their middle, in the device pixels it placed the picture in.
export function screenPixel(point) {
  const ratio = window.devicePixelRatio || 1;
  const axis = (p, origin, size, stageSize, cells) => {
    const scale = Math.round(stageSize * ratio) / stageSize;
    const fine = (Math.floor(p * stepsPerPoint) + 0.5) / stepsPerPoint;
    const cell = Math.floor((fine * scale - Math.round(origin * ratio)) * cells / Math.round(size * ratio));
    return Math.min(cells - 1, Math.max(0, cell));
  };
  return [axis(point[0], box.x, box.w, stage.clientWidth, 640), axis(point[1], box.y, box.h, stage.clientHeight, 350)];
}

// The stage position of the middle of a screen pixel.
export function pixelPoint(pixel) {
  return [box.x + (pixel[0] + 0.5) * box.w / 640, box.y + (pixel[1] + 0.5) * box.h / 350];
}

// Two fingers touched at a0 and b0 and are now at a and b (stage positions).
export function pinch(a0, b0, a, b) {
  if (pinchStart === null || pinchStart.from !== a0) pinchStart = { from: a0, view };
  const local = (p) => [p[0] - box.x, p[1] - box.y];
  view = pinched(pinchStart.view, local(a0), local(b0), local(a), local(b), box.w, box.h);
  draw();
}

export function showWhole() {
  view = wholeView;
  pinchStart = null;
  draw();
}

// One tap on the control tells how to use it; a second within 500 ms (a
// double tap, or a mouse's double click) shows the whole desktop.
let lastTap = -Infinity;
control.addEventListener("click", (event) => {
  if (event.timeStamp - lastTap <= 500) {
    lastTap = -Infinity;
    showWhole();
    return;
  }
  lastTap = event.timeStamp;
  say("Double-tap the zoom control for the whole desktop; two fingers pinch the picture and move it.");
});
