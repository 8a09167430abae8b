// The zoomed picture's arithmetic without a browser: two fingers scale the
// picture about the point between them and pan it, and the zoomed
// picture always covers the whole one's place.
import assert from "node:assert/strict";
import test from "node:test";
import { largestZoom, pinched, shownPart, unzoomed, wholeView } from "../../../../src/hosts/web/page/zoom.js";

const w = 390, h = 292.5;  // the picture upright on a phone, in CSS pixels
const close = (a, b) => a.every((v, i) => Math.abs(v - b[i]) < 1e-9);
const shownAt = (view, u) => [view.x + view.scale * u[0], view.y + view.scale * u[1]];

test("a pinch scales by the fingers' spread, and the point between them stays between them", () => {
  const cases = [
    // fingers from a0, b0 to a, b; the scale wanted
    { a0: [150, 140], b0: [190, 150], a: [130, 135], b: [210, 155], scale: 2 },
    { a0: [100, 100], b0: [120, 100], a: [60, 100], b: [140, 100], scale: 4 },
    { a0: [200, 50], b0: [200, 60], a: [200, 20], b: [200, 90], scale: 7 },
  ];
  for (const { a0, b0, a, b, scale } of cases) {
    const view = pinched(wholeView, a0, b0, a, b, w, h);
    assert.ok(Math.abs(view.scale - scale) < 1e-9, `the scale ${view.scale}, not ${scale}`);
    const middle0 = [(a0[0] + b0[0]) / 2, (a0[1] + b0[1]) / 2], middle = [(a[0] + b[0]) / 2, (a[1] + b[1]) / 2];
    assert.ok(close(shownAt(view, unzoomed(wholeView, middle0)), middle), `the middle moved: ${JSON.stringify(view)}`);
    assert.ok(close(unzoomed(view, shownAt(view, [33, 44])), [33, 44]), "unzoomed is not the inverse of showing");
  }
});

test("the zoom stays between the whole desktop and its largest, and no edge of the picture comes into view", () => {
  const cases = [
    { name: "pinched in below the whole picture", a0: [100, 100], b0: [200, 100], a: [140, 100], b: [160, 100] },
    { name: "spread far beyond the largest zoom", a0: [100, 100], b0: [102, 100], a: [0, 100], b: [390, 100] },
    { name: "spread at the top-left corner", a0: [2, 2], b0: [12, 12], a: [0, 0], b: [40, 40] },
    { name: "spread at the bottom-right corner", a0: [380, 280], b0: [388, 290], a: [300, 200], b: [390, 292] },
  ];
  for (const { name, a0, b0, a, b } of cases) {
    const view = pinched(wholeView, a0, b0, a, b, w, h);
    assert.ok(view.scale >= 1 && view.scale <= largestZoom, `${name}: scale ${view.scale}`);
    const [left, top] = shownAt(view, [0, 0]), [right, bottom] = shownAt(view, [w, h]);
    assert.ok(left <= 1e-9 && top <= 1e-9 && right >= w - 1e-9 && bottom >= h - 1e-9,
              `${name}: the picture shows from ${left},${top} to ${right},${bottom}`);
  }
  assert.ok(largestZoom >= 4);
});

test("two fingers moved together pan the zoomed picture, from the view the pinch started on", () => {
  const zoomed = pinched(wholeView, [180, 140], [210, 140], [165, 140], [225, 140], w, h);  // 2x about 195,140
  const panned = pinched(zoomed, [100, 100], [150, 100], [80, 90], [130, 90], w, h);
  assert.equal(panned.scale, 2);
  assert.ok(close([panned.x, panned.y], [zoomed.x - 20, zoomed.y - 10]), JSON.stringify(panned));
  // What the view shows, in screen pixels: all of it at first, a quarter
  // of it zoomed twice into the bottom-right corner.
  assert.deepEqual(shownPart(wholeView, w, h), { x: 0, y: 0, w: 640, h: 350 });
  const corner = pinched(wholeView, [380, 280], [388, 290], [360, 260], [376, 280], w, h);  // 2x, pushed past the corner
  const part = shownPart(corner, w, h);
  assert.ok(close([part.x + part.w, part.y + part.h], [640, 350]), JSON.stringify(part));
  assert.ok(close([part.w, part.h], [640 / corner.scale, 350 / corner.scale]), JSON.stringify(part));
});
