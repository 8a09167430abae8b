// The picture: what the module presents, the picture of the screen and
// the canvas's own pixels, which the module enlarges as the window does,
// each put only where it changed; and the stage's size, which the module
// places the picture in.
import * as border from "./border.js";
import { forgetStageOrigin, screen, stage } from "./stage.js";

const picture = document.getElementById("picture");
const pictureContext = picture.getContext("2d");
const screenContext = screen.getContext("2d");
const drawnListeners = [];

// `fn` is called whenever the picture has been drawn anew (the zoomed
// picture and the loupe draw from the picture canvas too).
export function afterDrawing(fn) {
  drawnListeners.push(fn);
}

// The rectangles (x, y, w, h each) of `image` onto `context`.
function putParts(context, image, parts) {
  for (let i = 0; i + 3 < parts.length; i += 4) context.putImageData(image, 0, 0, parts[i], parts[i + 1], parts[i + 2], parts[i + 3]);
}

border.on.place = (x, y, w, h) => {
  const ratio = window.devicePixelRatio || 1;
  screen.width = Math.max(1, w);
  screen.height = Math.max(1, h);
  screen.style.left = x / ratio + "px";
  screen.style.top = y / ratio + "px";
  screen.style.width = w / ratio + "px";
  screen.style.height = h / ratio + "px";
};

border.on.show = (pictureImage, pictureParts, canvasImage, canvasParts) => {
  putParts(pictureContext, pictureImage, pictureParts);
  if (canvasImage) putParts(screenContext, canvasImage, canvasParts);
  drawnListeners.forEach((fn) => fn());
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
