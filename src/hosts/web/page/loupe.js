// The loupe: while a finger is down on the picture it hides what it
// touches, so a box above the finger shows the screen's pixels around the
// one the finger is on, enlarged, the desktop's pointer among them; the
// person sees where the press lands before lifting. The canvas holds the
// screen's pixels one for one and the browser enlarges it without
// smoothing.
import { afterDrawing } from "./picture.js";

const picture = document.getElementById("picture");
const loupe = document.getElementById("loupe");
const context = loupe.getContext("2d");
export const loupeColumns = 31, loupeRows = 17;  // odd: the finger's pixel in the middle
const pixelWidth = 5;                             // CSS pixels per screen pixel across
const pixelAspect = (3 / 350) / (4 / 640);        // a screen pixel's height over its width
const gap = 48;                                   // CSS pixels between the finger and the loupe
let centre = null;                                // the screen pixel in the middle, while shown

loupe.width = loupeColumns;
loupe.height = loupeRows;
loupe.style.width = loupeColumns * pixelWidth + "px";
loupe.style.height = loupeRows * pixelWidth * pixelAspect + "px";

function draw() {
  if (centre === null) return;
  context.fillStyle = "#000";
  context.fillRect(0, 0, loupeColumns, loupeRows);
  const left = centre[0] - (loupeColumns - 1) / 2, top = centre[1] - (loupeRows - 1) / 2;
  // Only the part on the screen is copied; beyond its edges stays black.
  const x0 = Math.max(0, left), y0 = Math.max(0, top);
  const x1 = Math.min(640, left + loupeColumns), y1 = Math.min(350, top + loupeRows);
  if (x1 > x0 && y1 > y0) context.drawImage(picture, x0, y0, x1 - x0, y1 - y0, x0 - left, y0 - top, x1 - x0, y1 - y0);
}
afterDrawing(draw);

// The finger is at `client` (page coordinates) over screen pixel `pixel`:
// the loupe stands above it, or beside it where there is no room above.
export function showLoupe(client, pixel) {
  centre = pixel;
  loupe.hidden = false;
  const w = loupe.offsetWidth, h = loupe.offsetHeight;
  let x = client[0] - w / 2, y = client[1] - gap - h;
  if (y < 0) {
    x = client[0] < innerWidth / 2 ? client[0] + gap : client[0] - gap - w;
    y = client[1] - h / 2;
  }
  loupe.style.left = Math.min(innerWidth - w, Math.max(0, x)) + "px";
  loupe.style.top = Math.min(innerHeight - h, Math.max(0, y)) + "px";
  draw();
}

export function hideLoupe() {
  centre = null;
  loupe.hidden = true;
}
