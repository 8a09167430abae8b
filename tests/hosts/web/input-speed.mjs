// What input costs the page's main thread (not a test: `scripts/web-speed.sh
// input` prints the figures). Headless chromium without a GPU, a 1280 x 800
// page; each phase lasts 10 s and is given as the renderer's task time
// (DevTools' Performance.getMetrics TaskDuration) over the wall time:
//   - the desktop at rest;
//   - the pointer moved over the desktop, 50 DevTools mouse moves a second;
//   - a window dragged by its title bar at the same pace (the outline
//     follows the pointer);
//   - typing into a text field, 20 keys a second;
//   - the context menu open and the pointer moving over its items;
//   - the same moves over a blank page: what the browser itself spends on
//     DevTools' mouse events, the floor of the figures above.
// EGADESK_PAGE_DIR measures another build of the page (an older one, say).
import * as web from "./support.mjs";

const seconds = 10, movesPerSecond = 50, keysPerSecond = 20;
const hold = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function taskSeconds(client) {
  const { metrics } = await client.send("Performance.getMetrics");
  return metrics.find((m) => m.name === "TaskDuration").value;
}

// Calls step(i) `perSecond` times a second for `seconds`, on a fixed
// schedule; returns the share of the main thread the page took meanwhile.
async function measure(client, perSecond, step) {
  const task0 = await taskSeconds(client), start = Date.now();
  for (let i = 0; Date.now() - start < seconds * 1000; ++i) {
    if (step) await step(i);
    const next = start + (i + 1) * 1000 / perSecond;
    await hold(Math.max(0, next - Date.now()));
  }
  const task1 = await taskSeconds(client), wall = (Date.now() - start) / 1000;
  return (100 * (task1 - task0) / wall).toFixed(2) + "%";
}

const server = await web.serve();
const browser = await web.launch();
try {
  const page = await (await browser.createBrowserContext()).newPage();
  await page.setViewport({ width: 1280, height: 800, deviceScaleFactor: 1 });
  await page.goto(server.url);
  await page.waitForSelector("#stage[data-state=running][data-idle='1']");
  const client = await page.createCDPSession();
  await client.send("Performance.enable");
  // Page positions of the screen's pixels, found once, so that measuring
  // runs nothing in the page.
  const points = new Map();
  const at = async (x, y) => {
    if (!points.has(x * 1000 + y)) points.set(x * 1000 + y, await web.pagePoint(page, x, y));
    return points.get(x * 1000 + y);
  };
  const mouse = async (type, x, y, buttons = 0) => {
    const p = await at(x, y);
    await client.send("Input.dispatchMouseEvent", { type, x: p.x, y: p.y, button: buttons ? "left" : "none",
                                                   buttons, clickCount: type === "mouseMoved" ? 0 : 1 });
  };
  // A path over the desktop and its windows: a slow ellipse.
  const around = (i, cx, cy, rx, ry) => [Math.round(cx + rx * Math.cos(i / 25)), Math.round(cy + ry * Math.sin(i / 25))];

  // Every path visited once beforehand, so no position is looked up while measuring.
  for (let i = 0; i < seconds * movesPerSecond; ++i) {
    await at(...around(i, 320, 175, 250, 130));
    await at(...around(i, 250, 107, 60, 40));
    await at(510 + (i % 20), 205 + Math.round(8 * (1 + Math.sin(i / 5))));
  }
  await hold(1000);
  const rest = await measure(client, 10, null);
  const moving = await measure(client, movesPerSecond, (i) => mouse("mouseMoved", ...around(i, 320, 175, 250, 130)));
  await web.settle(page);

  // Window 2 by its title bar, held for the whole phase.
  await mouse("mouseMoved", 250, 107);
  await mouse("mousePressed", 250, 107, 1);
  await hold(100);
  const dragging = await measure(client, movesPerSecond,
                                 (i) => mouse("mouseMoved", ...around(i, 250, 107, 60, 40), 1));
  await mouse("mouseReleased", 250, 107, 1);
  await web.settle(page);

  // Text field 1 of window 4; letters and Backspace by turns, so the field
  // never fills.
  await mouse("mouseMoved", 60, 181);
  await mouse("mousePressed", 60, 181, 1);
  await hold(100);
  await mouse("mouseReleased", 60, 181, 1);
  await web.settle(page);
  const typing = await measure(client, keysPerSecond, async (i) => {
    const k = i % 2 ? { key: "Backspace", code: "Backspace", windowsVirtualKeyCode: 8 }
                    : { key: "x", code: "KeyX", windowsVirtualKeyCode: 88, text: "x" };
    await client.send("Input.dispatchKeyEvent", { type: "keyDown", ...k });
    await client.send("Input.dispatchKeyEvent", { type: "keyUp", ...k, text: undefined });
  });
  await web.settle(page);

  // The context menu at (500, 200); its items lie 5 to 21 rows below.
  await mouse("mouseMoved", 500, 200);
  await client.send("Input.dispatchMouseEvent", { type: "mousePressed", ...(await at(500, 200)), button: "right",
                                                 buttons: 2, clickCount: 1 });
  await hold(100);
  await client.send("Input.dispatchMouseEvent", { type: "mouseReleased", ...(await at(500, 200)), button: "right",
                                                 buttons: 0, clickCount: 1 });
  await web.settle(page);
  const menu = await measure(client, movesPerSecond,
                             (i) => mouse("mouseMoved", 510 + (i % 20), 205 + Math.round(8 * (1 + Math.sin(i / 5)))));

  // The browser's own cost of the same moves over a page that does nothing.
  const blank = await (await browser.createBrowserContext()).newPage();
  await blank.setViewport({ width: 1280, height: 800, deviceScaleFactor: 1 });
  server.extra.set("/blank.html", "<!doctype html><title>blank</title>");
  await blank.goto(server.url + "blank.html");
  const blankClient = await blank.createCDPSession();
  await blankClient.send("Performance.enable");
  const blankMoving = await measure(blankClient, movesPerSecond, async (i) => {
    const p = await at(...around(i, 320, 175, 250, 130));
    await blankClient.send("Input.dispatchMouseEvent", { type: "mouseMoved", x: p.x, y: p.y });
  });

  console.log(`page main thread, ${seconds} s each, 1280 x 800: at rest ${rest}, moving the pointer ${moving}, ` +
              `dragging a window ${dragging}, typing ${typing}, moving over the open menu ${menu}; ` +
              `the same moves over a blank page ${blankMoving}`);
} finally {
  await browser.close();
  server.close();
}
