// The zoomed picture's arithmetic, without a browser: a view of the
// picture `scale` times enlarged and shifted by (x, y) CSS pixels, so the
// point u of the whole picture (CSS pixels from its top-left corner)
// shows at x + scale * u. The enlarged picture always covers the place of
// the whole one: no edge of it comes into view.

export const largestZoom = 8;  // a close box, 4 CSS pixels wide on a phone, becomes a finger's 32

export const wholeView = Object.freeze({ scale: 1, x: 0, y: 0 });

const clamp = (v, low, high) => Math.min(high, Math.max(low, v));

// The view held to the zoom's range and the picture's size (w x h).
export function heldView(view, w, h) {
  const scale = clamp(view.scale, 1, largestZoom);
  return { scale, x: clamp(view.x, w - scale * w, 0), y: clamp(view.y, h - scale * h, 0) };
}

// Where a point shown at `shown` (from the picture's top-left corner)
// lies on the whole picture.
export function unzoomed(view, shown) {
  return [(shown[0] - view.x) / view.scale, (shown[1] - view.y) / view.scale];
}

// The view two fingers make of `start`: they touched at a0 and b0 and
// are now at a and b. The spread between them scales the picture and the
// point of the picture between them at first stays between them, so
// moving both together pans.
export function pinched(start, a0, b0, a, b, w, h) {
  const spread0 = Math.hypot(b0[0] - a0[0], b0[1] - a0[1]), spread = Math.hypot(b[0] - a[0], b[1] - a[1]);
  const scale = clamp(start.scale * (spread0 > 0 ? spread / spread0 : 1), 1, largestZoom);
  const middle0 = [(a0[0] + b0[0]) / 2, (a0[1] + b0[1]) / 2], middle = [(a[0] + b[0]) / 2, (a[1] + b[1]) / 2];
  const held = unzoomed(start, middle0);
  return heldView({ scale, x: middle[0] - scale * held[0], y: middle[1] - scale * held[1] }, w, h);
}

// The part of the 640 x 350 screen the view shows, in screen pixels
// (fractions and all), for a picture of w x h CSS pixels.
export function shownPart(view, w, h) {
  const [left, top] = unzoomed(view, [0, 0]);
  return { x: left * 640 / w, y: top * 350 / h, w: 640 / view.scale, h: 350 / view.scale };
}
