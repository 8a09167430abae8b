// A finger aiming at the desktop's small targets, in Debian's chromium with
// a phone's viewport and touch set through DevTools: the touchpad mode's
// strokes bring the pointer onto every kind of target and to exact pixels,
// a zoomed picture takes a finger's spread, and the loupe shows what lies
// under the finger. What the page shows is held against the headless
// runner's screen for the same input.
import assert from "node:assert/strict";
import { test } from "node:test";
import { pointerGain, tapDragMs } from "../../../src/hosts/web/page/touchpad.js";
import * as web from "./support.mjs";

const shared = web.servedBrowser();
const hold = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const tapMs = 100;

async function freshPhone(width, height) {
  const context = await shared.browser.createBrowserContext();
  return web.openPhone(context, shared.server.url, width, height);
}

// Where the arrow is painted in a picture of colour numbers: the one place
// where every pixel of it on the screen (at least 5) is the arrow's.
function findPointer(screen) {
  const cells = web.arrow.flatMap((row, dy) => [...row].map((c, dx) => [dx, dy, c === "X" ? 0 : c === "o" ? 15 : -1]))
    .filter(([, , colour]) => colour >= 0);
  const found = [];
  for (let y = 0; y < web.height; ++y) {
    for (let x = 0; x < web.width; ++x) {
      const inside = cells.filter(([dx, dy]) => x + dx < web.width && y + dy < web.height);
      if (inside.length >= 5 && inside.every(([dx, dy, c]) => screen[(y + dy) * web.width + x + dx] === c)) found.push([x, y]);
    }
  }
  return found.length === 1 ? found[0] : null;
}

// A finger's stroke over the page from `from` by dx, dy CSS pixels, moving
// evenly over `ms`, as touches come (each 16 ms).
async function stroke(page, from, dx, dy, ms) {
  const moves = Math.max(2, Math.round(ms / 16));
  await web.touches(page, "touchStart", [from]);
  const began = performance.now();
  for (let i = 1; i <= moves; ++i) {
    await hold(Math.max(0, began + ms * i / moves - performance.now()));
    await web.touches(page, "touchMove", [{ x: from.x + dx * i / moves, y: from.y + dy * i / moves }]);
  }
  await web.touches(page, "touchEnd", []);
  await web.settle(page);
}

// The middle of the touchpad's surface below the picture.
const padMiddle = (page) => page.$eval("#pad", (pad) => {
  const r = pad.getBoundingClientRect();
  return { x: r.x + r.width / 2, y: r.y + r.height / 2 };
});

// Strokes the touchpad until the painted pointer stands on `target`, as a
// person does who watches it: fast strokes while it is far, slow ones to
// the pixel. Returns the strokes it took.
async function bringPointer(page, target) {
  const middle = await padMiddle(page);
  for (let strokes = 0; strokes < 16; ++strokes) {
    const at = findPointer(await web.readScreen(page));
    assert.ok(at, "the pointer is not painted in the picture");
    const dx = target[0] - at[0], dy = target[1] - at[1], far = Math.max(Math.abs(dx), Math.abs(dy));
    if (far === 0) return strokes;
    // CSS pixels per ms: slow below 7 pixels to go, then a steady stroke, then a fast one
    const speed = far <= 6 ? 0.03 : far <= 60 ? 0.3 : 1.5;
    const gain = pointerGain(speed), share = Math.min(1, 150 / (Math.hypot(dx, dy) / gain));
    const cx = dx / gain * share, cy = dy / gain * share;
    await stroke(page, { x: middle.x - cx / 2, y: middle.y - cy / 2 }, cx, cy, Math.hypot(cx, cy) / speed);
  }
  assert.fail(`the strokes did not bring the pointer to ${target}`);
}

async function tap(page, at) {
  await web.touches(page, "touchStart", [at]);
  await hold(tapMs);
  await web.touches(page, "touchEnd", []);
  await web.settle(page);
}

async function twoFingerTap(page, at) {
  await web.touches(page, "touchStart", [at]);
  await hold(30);
  await web.touches(page, "touchStart", [at, { x: at.x + 50, y: at.y }]);
  await hold(tapMs);
  await web.touches(page, "touchEnd", []);
  await web.settle(page);
}

function assertSameScreen(shown, runner, what) {
  assert.equal(web.differences(shown, web.withPointer(runner.screen, runner.state.mouse)), "", what);
}

// The middles of the demo's targets on the screen, from the runner's
// state at start: the client area begins 3 pixels right of a window's
// left edge and 16 below its top; a checkbox is hit around a pixel right
// of and below where it is placed, a radio button a pixel right and three
// below; a close box 8 left of the window's right edge and 7 below its top.
function demoTargets(state) {
  const windows = new Map(state.windows.filter((w) => w.inUse).map((w) => [w.slot, w]));
  const client = (slot, x, y) => [windows.get(slot).x1 + 3 + x, windows.get(slot).y1 + 16 + y];
  const usable = (widgets) => widgets.filter((w) => w.inUse && w.enabled === 1);
  return {
    checkboxes: usable(state.checkboxes).map((c) => ({ name: c.caption, at: client(c.window, c.x + 1, c.y + 1) })),
    radios: usable(state.radios).map((r) => ({ name: r.caption, at: client(r.window, r.x + 1, r.y + 3) })),
    field: usable(state.textFields).slice(0, 1).map((f) => ({ name: "text field " + f.slot, at: client(f.window, f.x + 30, f.y + 3) })),
    closeBoxes: [...windows.values()].map((w) => ({ name: "the close box of " + w.title, at: [w.x2 - 8, w.y1 + 7] })),
  };
}

const clickScript = ([x, y]) => `move ${x} ${y}\npress left\nidle 2\nrelease left\nidle 2\n`;

for (const [width, height] of [[320, 568], [390, 844]]) {
  test(`at ${width} x ${height} the touchpad's strokes reach every kind of target and exact pixels, and its taps click there`, async (t) => {
    const page = await freshPhone(width, height);
    await tap(page, await page.$eval("#touchpad", (b) => {
      const r = b.getBoundingClientRect();
      return { x: r.x + r.width / 2, y: r.y + r.height / 2 };
    }));
    assert.equal(await page.$eval("#touchpad", (b) => b.getAttribute("aria-pressed")), "true");
    assert.ok(await page.$eval("#pad", (pad) => pad.getBoundingClientRect().height > 100), "no touchpad surface below the picture");
    const targets = demoTargets(web.runRunner("idle 2\n").state);
    let script = "", strokes = 0;
    // Brings the pointer onto the target and taps, for the runner a click
    // there; the screens then agree.
    const click = async ({ name, at }) => {
      strokes += await bringPointer(page, at);
      await hold(tapDragMs + 50);  // a person's pause after a stroke's last tap, so the tap is not a drag
      await tap(page, await padMiddle(page));
      script += clickScript(at);
      const runner = web.runRunner(script);
      assertSameScreen(await web.readScreen(page), runner, `after the tap on ${name}`);
      return runner;
    };
    let runner;
    for (const target of [...targets.checkboxes, ...targets.radios]) runner = await click(target);
    assert.deepEqual(runner.state.checkboxes.filter((c) => c.inUse && c.enabled === 1).map((c) => c.checked), [1, -2],
                     "the taps did not tick checkbox 1 and clear checkbox 2");
    assert.deepEqual(runner.state.radios.filter((r) => r.inUse).map((r) => r.selected), [-2, -2, 1, -2, -2, -2, 1],
                     "the last tap of each group did not select Radio 3 and Perhaps");
    runner = await click(targets.field[0]);
    assert.equal(runner.state.globals.fieldHasFocus, 1, "the tap did not focus the text field");
    // The menu, opened by two fingers where the pointer is; its items lie
    // 6, 14 and 22 rows below it. Load opens the dialog, whose close box
    // then closes it.
    const menuAt = [420, 60];
    const openMenu = async () => {
      strokes += await bringPointer(page, menuAt);
      await twoFingerTap(page, await padMiddle(page));
      script += `move ${menuAt[0]} ${menuAt[1]}\npress right\nidle 2\nrelease right\nidle 2\n`;
    };
    for (const item of [1, 2]) {
      await openMenu();
      runner = await click({ name: `menu item ${item}`, at: [menuAt[0] + 20, menuAt[1] + 6 + 8 * (item - 1)] });
    }
    const dialog = runner.state.windows.find((w) => w.inUse && w.title === "Load program...");
    assert.ok(dialog, "the Load item did not open the load dialog");
    await click({ name: "the load dialog's close box", at: [dialog.x2 - 8, dialog.y1 + 7] });
    for (const target of targets.closeBoxes.reverse()) runner = await click(target);
    assert.deepEqual(runner.state.windows.filter((w) => w.inUse && w.title).map((w) => w.title), [],
                     "a close box did not close its window");
    // Every pixel of the table, the screen's corners and edges among them.
    for (const at of [[0, 0], [1, 1], [333, 171], [334, 172], [637, 2], [5, 344], [600, 340], [639, 174]]) {
      strokes += await bringPointer(page, at);
      script += `move ${at[0]} ${at[1]}\nidle 2\n`;
      assertSameScreen(await web.readScreen(page), web.runRunner(script), `the pointer brought to ${at}`);
    }
    // The last item shuts the desktop down, as in the runner.
    await openMenu();
    strokes += await bringPointer(page, [menuAt[0] + 20, menuAt[1] + 22]);
    await hold(tapDragMs + 50);
    const middle = await padMiddle(page);
    await web.touches(page, "touchStart", [middle]);
    await hold(tapMs);
    await web.touches(page, "touchEnd", []);
    await web.settle(page, "ended");
    script += clickScript([menuAt[0] + 20, menuAt[1] + 22]);
    assert.equal(web.runRunner(script).state.end, "shutdown", "the runner did not shut down at the menu's last item");
    t.diagnostic(`${strokes} strokes in all`);
    assert.equal(page.lastError, undefined);
  });
}

// Out of the touchpad mode the touchpad follows nothing; switched on, it
// takes the pointer where a finger on the picture left it, so its first
// tap clicks there rather than where the touchpad last was.
test("the touchpad mode, switched on, goes on from where a finger on the picture left the pointer", async () => {
  const page = await freshPhone(390, 844);
  const checkbox = [64, 77];  // checkbox 1 of window 1
  await tap(page, await web.touchPoint(page, ...checkbox));
  assert.deepEqual(findPointer(await web.readScreen(page)), checkbox, "the finger's tap did not take the pointer there");
  await tap(page, await page.$eval("#touchpad", (b) => {
    const r = b.getBoundingClientRect();
    return { x: r.x + r.width / 2, y: r.y + r.height / 2 };
  }));
  await hold(tapDragMs + 50);
  await tap(page, await padMiddle(page));
  // Ticked by the finger, cleared by the touchpad's tap at the same place.
  assertSameScreen(await web.readScreen(page), web.runRunner(clickScript(checkbox) + clickScript(checkbox)),
                   "the touchpad's tap did not click where the finger left the pointer");
  assert.equal(page.lastError, undefined);
});

// The picture's pixels of a canvas of the page, as colour numbers (-1 for
// a colour that is none of the 16).
async function canvasColours(page, selector) {
  const { w, h, rgba } = await page.$eval(selector, (c) => ({
    w: c.width, h: c.height, rgba: Array.from(c.getContext("2d").getImageData(0, 0, c.width, c.height).data) }));
  const byColour = new Map(web.palette.map((rgb, i) => [rgb, i]));
  const colours = [];
  for (let i = 0; i < w * h; ++i) {
    const rgb = rgba[4 * i] << 16 | rgba[4 * i + 1] << 8 | rgba[4 * i + 2];
    colours.push(byColour.has(rgb) ? byColour.get(rgb) : -1);
  }
  return { w, h, colours };
}

test("zoomed by a pinch, a finger's spread of taps lands on a checkbox; a double tap on the zoom control shows the whole desktop", async (t) => {
  const page = await freshPhone(390, 844);
  // Checkbox 1 of window 1 is hit from 61,74 to 67,80 (inside, both ends).
  const box = { left: 61, top: 74, right: 67, bottom: 80 }, centre = await web.touchPoint(page, 64, 77);
  // Two fingers 16 CSS pixels apart about its middle spread to 96: six times.
  for (let i = 0; i <= 10; ++i) {
    const spread = 8 + 4 * i, fingers = [{ x: centre.x - spread, y: centre.y }, { x: centre.x + spread, y: centre.y }];
    await web.touches(page, i === 0 ? "touchStart" : "touchMove", fingers);
    await hold(30);
  }
  await web.touches(page, "touchEnd", []);
  await web.settle(page);
  assert.equal(await page.$eval("#zoom", (b) => b.hidden ? "" : b.textContent), "Zoom 6.0×");
  const zoomed = await canvasColours(page, "#zoomed");
  assert.equal(zoomed.colours.filter((c) => c < 0).length, 0, "the zoomed picture is smoothed, not crisp");
  const cssPerPixel = await page.$eval("#screen", (c) => [c.getBoundingClientRect().width / 640, c.getBoundingClientRect().height / 350]);
  assert.ok((box.right - box.left + 1) * cssPerPixel[0] * 6 >= 24 && (box.bottom - box.top + 1) * cssPerPixel[1] * 6 >= 24,
            "the checkbox is not 24 CSS pixels each way zoomed");
  // The first finger took the pointer where it touched, and nothing else happened.
  const shown = await web.readScreen(page), first = findPointer(shown);
  assertSameScreen(shown, web.runRunner(`move ${first[0]} ${first[1]}\nidle 2\n`), "the pinch clicked something");
  const offsets = [-8, -4, 0, 4, 8].flatMap((dx) => [-8, 0, 8].map((dy) => [dx, dy]));
  // Each tap lands where the finger's pointer is then painted: on the box.
  const landings = async () => {
    const landed = [];
    for (const [dx, dy] of offsets) {
      await tap(page, { x: centre.x + dx, y: centre.y + dy });
      landed.push({ offset: [dx, dy], at: findPointer(await web.readScreen(page)) });
    }
    return landed;
  };
  const onBox = ({ at }) => at !== null && at[0] >= box.left && at[0] <= box.right && at[1] >= box.top && at[1] <= box.bottom;
  const zoomedTaps = await landings();
  assert.deepEqual(zoomedTaps.filter((l) => !onBox(l)), [], "taps that missed the zoomed checkbox");
  // It stayed zoomed while the taps worked it; the zoom control's double tap ends it.
  assert.equal(await page.$eval("#zoomed", (c) => c.hidden), false, "the taps ended the zoom");
  const control = await page.$eval("#zoom", (b) => {
    const r = b.getBoundingClientRect();
    return { x: r.x + r.width / 2, y: r.y + r.height / 2 };
  });
  await tap(page, control);
  assert.equal(await page.$eval("#zoomed", (c) => c.hidden), false, "one tap on the zoom control ended the zoom");
  await hold(100);  // the second tap of a double tap
  await tap(page, control);
  await page.waitForFunction(() => document.getElementById("zoomed").hidden && document.getElementById("zoom").hidden);
  const wholeTaps = await landings();
  t.diagnostic(`at the whole desktop's size ${wholeTaps.filter(onBox).length} of the ${offsets.length} taps land on the checkbox`);
  assert.equal(page.lastError, undefined);
});

test("while a finger is down the loupe shows the screen's pixels around it with the pointer, and goes when it lifts", async () => {
  const page = await freshPhone(390, 844);
  let script = "";
  // A finger that drags over the desktop's background, to the middle of
  // the screen and to its top-left corner, where the loupe has no room
  // above and what lies beyond the screen is black.
  for (const [from, to] of [[[480, 40], [500, 60]], [[20, 20], [2, 3]]]) {
    const a = await web.touchPoint(page, ...from), b = await web.touchPoint(page, ...to);
    await web.touches(page, "touchStart", [a]);
    await hold(tapMs);
    for (let i = 1; i <= 6; ++i) {
      await web.touches(page, "touchMove", [{ x: a.x + (b.x - a.x) * i / 6, y: a.y + (b.y - a.y) * i / 6 }]);
      await hold(30);
    }
    await web.settle(page);
    script += `move ${a.screenX} ${a.screenY}\npress left\nidle 2\nmove ${b.screenX} ${b.screenY}\nidle 2\n`;
    const runner = web.runRunner(script), screen = web.withPointer(runner.screen, runner.state.mouse);
    const loupe = await canvasColours(page, "#loupe");
    const wrong = [];
    for (let j = 0; j < loupe.h; ++j) {
      for (let i = 0; i < loupe.w; ++i) {
        const x = b.screenX - (loupe.w - 1) / 2 + i, y = b.screenY - (loupe.h - 1) / 2 + j;
        const want = x < 0 || y < 0 || x >= web.width || y >= web.height ? 0 : screen[y * web.width + x];
        if (loupe.colours[j * loupe.w + i] !== want) wrong.push(`${x},${y}: ${loupe.colours[j * loupe.w + i]} != ${want}`);
      }
    }
    assert.deepEqual(wrong.slice(0, 10), [], `the loupe's pixels around ${to}`);
    const r = await page.$eval("#loupe", (l) => l.getBoundingClientRect().toJSON());
    assert.ok(r.bottom <= b.y - 20 || r.left >= b.x + 20 || r.right <= b.x - 20, `the loupe lies under the finger: ${JSON.stringify(r)}`);
    await web.touches(page, "touchEnd", []);
    script += "release left\nidle 2\n";
    await web.settle(page);
    assert.equal(await page.$eval("#loupe", (l) => l.hidden), true, "the loupe stayed after the finger lifted");
  }
  assert.equal(page.lastError, undefined);
});
