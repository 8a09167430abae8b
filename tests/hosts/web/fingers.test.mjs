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
