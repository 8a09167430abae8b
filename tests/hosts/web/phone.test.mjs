// The page on a phone in Debian's chromium: the phone's viewport and touch
// set through DevTools, fingers held for as long as fingers are, and the
// page's picture held against the headless runner's for the same input.
import assert from "node:assert/strict";
import { test } from "node:test";
import * as web from "./support.mjs";

const shared = web.servedBrowser();

async function freshPhone(width = 390, height = 844) {
  const context = await shared.browser.createBrowserContext();
  return web.openPhone(context, shared.server.url, width, height);
}

const hold = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const tapMs = 100, longPressMs = 800;

// Each gesture plays on the page as fingers and is written for the runner
// as the buttons it stands for, at the screen pixel the finger landed on.
const touch = {
  tap: (x, y) => async (page) => {
    const p = await web.touchPoint(page, x, y);
    await web.touches(page, "touchStart", [p]);
    await hold(tapMs);
    await web.touches(page, "touchEnd", []);
    return `move ${p.screenX} ${p.screenY}\npress left\nidle 2\nrelease left\nidle 2\n`;
  },
  drag: (x1, y1, x2, y2) => async (page) => {
    const from = await web.touchPoint(page, x1, y1), to = await web.touchPoint(page, x2, y2);
    await web.touches(page, "touchStart", [from]);
    await hold(tapMs);
    const steps = 8;
    for (let i = 1; i <= steps; ++i) {
      const at = { x: from.x + (to.x - from.x) * i / steps, y: from.y + (to.y - from.y) * i / steps };
      await web.touches(page, "touchMove", [at]);
      await hold(20);
    }
    await hold(tapMs);
    await web.touches(page, "touchEnd", []);
    return `move ${from.screenX} ${from.screenY}\npress left\nidle 2\nmove ${to.screenX} ${to.screenY}\nidle 2\n` +
           "release left\nidle 2\n";
  },
  longPress: (x, y) => async (page) => {
    const p = await web.touchPoint(page, x, y);
    await web.touches(page, "touchStart", [p]);
    await hold(longPressMs);
    await web.touches(page, "touchEnd", []);
    return `move ${p.screenX} ${p.screenY}\npress right\nidle 2\nrelease right\nidle 2\n`;
  },
  twoFingerTap: (x, y) => async (page) => {
    const p = await web.touchPoint(page, x, y), q = await web.touchPoint(page, x + 60, y + 20);
    await web.touches(page, "touchStart", [p]);
    await hold(30);
    await web.touches(page, "touchStart", [p, q]);
    await hold(tapMs);
    await web.touches(page, "touchEnd", []);
    return `move ${p.screenX} ${p.screenY}\npress right\nidle 2\nrelease right\nidle 2\n`;
  },
};

// Plays the gestures, letting the desktop settle after each; returns the
// runner's script for them.
async function play(page, gestures) {
  let script = "";
  for (const gesture of gestures) {
    script += await gesture(page);
    await web.settle(page);
  }
  return script;
}

// The page's picture against the runner's screen, with the pointer painted
// in where the runner has it (a finger shows no cursor), or without it
// (after typing, the pointer is not painted over the text).
async function assertSameScreen(page, runner, what, { pointer = true } = {}) {
  const shown = await web.readScreen(page);
  const want = pointer ? web.withPointer(runner.screen, runner.state.mouse) : runner.screen;
  assert.equal(web.differences(shown, want), "", what);
}

// The menu's items lie 5, 13 and 21 rows below where it opened.
const menuItem = (x, y, item) => touch.tap(x + 10, y + 6 + 8 * (item - 1));

test("on a phone a tap ticks, a finger drags a window, a long press and two fingers open the menu", async () => {
  const page = await freshPhone();
  const script = await play(page, [
    touch.tap(64, 77),                 // checkbox 1 of window 1, in the middle of its box
    touch.drag(250, 107, 330, 40),     // window 2 by its title bar
    touch.longPress(500, 300),         // the menu...
    menuItem(500, 300, 1),             // ...Refresh
    touch.twoFingerTap(400, 240),      // the menu again...
    menuItem(400, 240, 2),             // ...Load: the load dialog
  ]);
  const runner = web.runRunner(script);
  assert.equal(runner.state.checkboxes[0].checked, 1, "the taps did not tick checkbox 1");
  assert.ok(runner.state.windows.some((w) => w.inUse === 1 && w.title === "Window demo 2" && w.y1 < 40),
            "the finger did not drag window 2");
  assert.ok(runner.state.windows.some((w) => w.inUse === 1 && w.title === "Load program..."),
            "the two-finger tap's menu did not open the load dialog");
  await assertSameScreen(page, runner, "after the gestures");
  // The page itself neither scrolled nor zoomed under the fingers.
  assert.deepEqual(await page.evaluate(() => [scrollX, scrollY, visualViewport.scale]), [0, 0, 1]);
  assert.equal(page.lastError, undefined);
});

test("a finger that wanders off the picture still ends its drag; a held finger that moves is no long press; another finger is let be", async () => {
  const page = await freshPhone();
  // A drag that starts slowly: held longer than a tap, but moving before
  // the long press is due, it is a drag and no menu opens.
  const start = await web.touchPoint(page, 100, 157), end = await web.touchPoint(page, 200, 200);
  await web.touches(page, "touchStart", [start]);
  await hold(250);
  const other = { x: start.x + 150, y: start.y + 100, id: 1 };
  for (let i = 1; i <= 6; ++i) {
    const at = { x: start.x + (end.x - start.x) * i / 6, y: start.y + (end.y - start.y) * i / 6 };
    await web.touches(page, "touchMove", i === 3 ? [at, other] : [at]);
    // Halfway, another finger touches and lifts: the drag goes on.
    if (i === 4) await web.touches(page, "touchEnd", [other]);
    await hold(100);
  }
  // The finger lifts below the picture, in the page.
  await web.touches(page, "touchMove", [{ x: end.x, y: end.y + 2000 }]);
  await hold(50);
  await web.touches(page, "touchEnd", []);
  await web.settle(page);
  const runner = web.runRunner(`move ${start.screenX} ${start.screenY}\npress left\nidle 2\n` +
                               `move ${end.screenX} 349\nidle 2\nrelease left\nidle 2\n`);
  assert.ok(runner.state.windows.some((w) => w.title === "Window demo 4" && w.y1 > 157),
            "the runner's drag did not move window 4");
  await assertSameScreen(page, runner, "after the drag that left the picture");
});

// Each phone and tablet upright and on its side.
const screens = web.devices.flatMap((d) => [
  { ...d, orientation: "portrait" },
  { ...d, name: d.name + " on its side", width: d.height, height: d.width, orientation: "landscape" },
]);

test("on every phone's screen every control lies on the screen and the picture fills the width or height", async () => {
  const page = await freshPhone();
  for (const s of screens) {
    await web.emulatePhone(page.client, s.width, s.height);
    await page.waitForFunction((w, h) => innerWidth === w && innerHeight === h, {}, s.width, s.height);
    await web.settleLayout(page);
    const seen = await page.evaluate(() => {
      const controls = Array.from(document.querySelectorAll("#bar > *")).filter((e) => e.offsetParent !== null);
      const c = document.getElementById("screen"), r = c.getBoundingClientRect();
      return {
        off: controls.map((e) => [e.id, e.getBoundingClientRect()])
          .filter(([, b]) => b.left < 0 || b.top < 0 || b.right > innerWidth + 0.5 || b.bottom > innerHeight + 0.5)
          .map(([id]) => id),
        controls: controls.length,
        scrollWidth: document.documentElement.scrollWidth,
        picture: { left: r.left, top: r.top, width: r.width, height: r.height },
        stageHeight: document.getElementById("stage").getBoundingClientRect().height,
        backing: [c.width, c.height], ratio: devicePixelRatio,
      };
    });
    const what = `${s.name} (${s.width} x ${s.height})`;
    assert.ok(seen.controls >= 7, `${what}: only ${seen.controls} controls shown`);
    assert.deepEqual(seen.off, [], `${what}: controls off the screen`);
    assert.ok(seen.scrollWidth <= s.width, `${what}: the page is ${seen.scrollWidth} px wide`);
    const p = seen.picture;
    assert.ok(Math.abs(p.width / p.height - 4 / 3) < 0.01, `${what}: the picture is ${p.width} x ${p.height}`);
    if (s.orientation === "portrait") assert.ok(s.width - p.width < 1, `${what}: the picture is ${p.width} px wide`);
    else assert.ok(seen.stageHeight - p.height < 1, `${what}: the picture is ${p.height} px of ${seen.stageHeight} high`);
    if (s.orientation === "landscape" && s.height < 540) assert.ok(s.height - p.height < 1, `${what}: the picture is ${p.height} px high`);
    // Crisp: the canvas has a pixel for every device pixel it covers.
    assert.equal(seen.backing[0], Math.round(p.width * seen.ratio), `${what}: the canvas is enlarged by the browser`);
  }
});

// Keys as a phone's keyboard sends them through DevTools: text committed
// by the keyboard, a word composed first, and keys of their own.
const phoneKeys = {
  commit: (text) => async (page) => {
    await page.client.send("Input.insertText", { text });
    return `type ${text}\nidle 2\n`;
  },
  compose: (text) => async (page) => {
    for (let i = 1; i <= text.length; ++i) {
      await page.client.send("Input.imeSetComposition", { text: text.slice(0, i), selectionStart: i, selectionEnd: i });
      await hold(30);
    }
    await page.client.send("Input.insertText", { text });
    return `type ${text}\nidle 2\n`;
  },
  key: (name, key, code, keyCode) => async (page) => {
    for (const type of ["rawKeyDown", "keyUp"])
      await page.client.send("Input.dispatchKeyEvent", { type, key, code, windowsVirtualKeyCode: keyCode });
    return `key ${name}\nidle 2\n`;
  },
};
// A finger's tap on one of the page's controls; for the runner, Esc is the
// only one that is a key.
async function tapControl(page, selector) {
  const at = await page.$eval(selector, (b) => {
    const r = b.getBoundingClientRect();
    return { x: r.x + r.width / 2, y: r.y + r.height / 2 };
  });
  await web.touches(page, "touchStart", [at]);
  await hold(tapMs);
  await web.touches(page, "touchEnd", []);
  return selector === "#esc" ? "key Esc\nidle 2\n" : "";
}
const typingHasFocus = (page) => page.evaluate(() => document.activeElement.id === "typing");

test("a program name typed through the Keyboard control runs, and the keyboard it brought up stays up", async () => {
  const page = await freshPhone();
  assert.ok(await page.$eval("#keyboard", (b) => !b.hidden), "no Keyboard control on a touch screen");
  await tapControl(page, "#keyboard");
  await page.waitForFunction(() => document.activeElement.id === "typing");
  const script = await play(page, [
    touch.longPress(500, 200),
    menuItem(500, 200, 2),              // Load
    touch.tap(120, 111),                // its name field
    phoneKeys.commit("HEL"),
    phoneKeys.compose("LX"),
    phoneKeys.key("Backspace", "Backspace", "Backspace", 8),
    phoneKeys.commit("O"),
    phoneKeys.key("Enter", "Enter", "Enter", 13),  // Enter in the name runs it
  ]);
  const runner = web.runRunner(script);
  assert.ok(runner.state.windows.some((w) => w.inUse === 1 && w.title === "Hello"), "the runner did not load HELLO.ZEP");
  await assertSameScreen(page, runner, "after running HELLO", { pointer: false });
  assert.equal(await typingHasFocus(page), true, "the keyboard brought up by its control went down by itself");
});

test("a tap into a text field brings the keyboard up; the Esc control puts it down; typing follows the PC character set", async () => {
  const page = await freshPhone();
  assert.equal(await typingHasFocus(page), false);
  let script = await touch.tap(60, 181)(page);   // text field 1 of window 4
  await page.waitForFunction(() => document.activeElement.id === "typing");
  await web.settle(page);
  await assertSameScreen(page, web.runRunner(script), "after the tap, the pointer painted where the finger was");
  for (const gesture of [phoneKeys.commit("é½"), phoneKeys.key("Backspace", "Backspace", "Backspace", 8),
                         phoneKeys.compose("ab")]) {
    script += await gesture(page);
    await web.settle(page);
  }
  // A keyboard whose Backspace comes with no usable key: the blank the
  // hidden field keeps is deleted and that is the desktop's Backspace.
  await page.client.send("Input.dispatchKeyEvent", { type: "rawKeyDown", key: "Unidentified", windowsVirtualKeyCode: 229 });
  await page.evaluate(() => document.execCommand("delete"));
  await page.client.send("Input.dispatchKeyEvent", { type: "keyUp", key: "Unidentified", windowsVirtualKeyCode: 229 });
  script += "key Backspace\nidle 2\n";
  await web.settle(page);
  // A phone's keyboard has no Esc: the page's Esc control stands in.
  script += await tapControl(page, "#esc");
  await web.settle(page);
  await page.waitForFunction(() => document.activeElement.id !== "typing");
  // The runner's script holds the PC character set's bytes: é is 0x82, ½ is
  // 0xAB; a field takes neither, so Backspace then takes the 1.
  const runner = web.runRunner(Buffer.from(script.replace("é½", "\x82\xab"), "latin1"));
  assert.equal(runner.state.textFields[0].text, "Textfield a", "the runner's field");
  assert.equal(runner.state.globals.fieldHasFocus, 0, "Esc did not end the editing");
  // The finger has left and the field was typed into: no pointer over it.
  await assertSameScreen(page, runner, "after typing into field 1", { pointer: false });
});
