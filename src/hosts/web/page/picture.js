// The picture: what the module presents, enlarged onto the canvas, whole
// pixels first and then smoothly to the size; and the stage's size, which
// the module places the picture in.
import * as border from "./border.js";
import { forgetStageOrigin, screen, stage } from "./stage.js";

const picture = document.getElementById("picture");
const pictureContext = picture.getContext("2d");
const screenContext = screen.getContext("2d");
const pictureData = pictureContext.createImageData(640, 350);
const prescaled = document.createElement("canvas");
const prescaledContext = prescaled.getContext("2d");
const drawnListeners = [];

// `fn` is called whenever the picture has been drawn anew (the zoomed
// picture and the loupe draw from the picture canvas too).
export function afterDrawing(fn) {
  drawnListeners.push(fn);
}

// Rows first to last of the picture enlarged onto the canvas; without
// rows, all of it. The first step is exact for a band, as the enlarged
// copy holds whole multiples of the screen; the smooth step draws the
// whole copy again, clipped to the band's rows on the canvas and a
// screen row more on each side, where the smoothing reaches.
function drawScaled(first = 0, last = 349) {
  const rows = last - first + 1;
  const factor = prescaled.height / 350;
  prescaledContext.imageSmoothingEnabled = false;
  prescaledContext.drawImage(picture, 0, first, 640, rows, 0, first * factor, prescaled.width, rows * factor);
  const rowHeight = screen.height / 350;
  const top = Math.max(0, Math.floor((first - 1) * rowHeight) - 1);
  const bottom = Math.min(screen.height, Math.ceil((last + 2) * rowHeight) + 1);
  screenContext.save();
  screenContext.beginPath();
  screenContext.rect(0, top, screen.width, bottom - top);
  screenContext.clip();
  screenContext.imageSmoothingEnabled = true;
  screenContext.imageSmoothingQuality = "high";
  screenContext.drawImage(prescaled, 0, 0, screen.width, screen.height);
  screenContext.restore();
  drawnListeners.forEach((fn) => fn());
}

border.on.place = (x, y, w, h, prescaleW, prescaleH) => {
  const ratio = window.devicePixelRatio || 1;
  screen.width = Math.max(1, w);
  screen.height = Math.max(1, h);
  screen.style.left = x / ratio + "px";
  screen.style.top = y / ratio + "px";
  screen.style.width = w / ratio + "px";
  screen.style.height = h / ratio + "px";
  prescaled.width = Math.max(1, prescaleW);
  prescaled.height = Math.max(1, prescaleH);
  drawScaled();
};

border.on.show = (rows, first, last) => {
  pictureData.data.set(rows, first * 640 * 4);
  pictureContext.putImageData(pictureData, 0, 0, 0, first, 640, last - first + 1);
  drawScaled(first, last);
};

// Tells the module the stage's size, in CSS pixels and device pixels.
export function layout() {
  if (!border.running()) return;
  const ratio = window.devicePixelRatio || 1;
  const w = stage.clientWidth, h = stage.clientHeight;
  border.layout(w, h, Math.round(w * ratio), Math.round(h * ratio));
}
new ResizeObserver(() => {
  forgetStageOrigin();
  layout();
}).observe(stage);
