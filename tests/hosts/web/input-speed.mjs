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
//     DevTools' mouse events, the floor of moving the pointer;
//   - the floors of dragging, typing and the menu: a canvas of the
//     desktop's size and place that, for the same events, puts only the
//     pixels the desktop changes for them (putImageData of those
//     rectangles): the outline's dots, a character's cell, the item left
//     and the item entered.
// Typing is measured twice: as the page is, and with the page's side of the
// accessibility tree's update left out (the desk's news is held back and
// handed to the tree after the phase; the module still writes it), so the
// tree's share shows apart.
// The whole set runs EGADESK_SPEED_RUNS times (3 unless set), the page's
// phases, their floors and the blank page by turns within each run, each
// run on a fresh page; the figures are given as min / median / max.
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
  return 100 * (task1 - task0) / wall;
}

// min / median / max of a phase's runs, in percent.
function spread(values) {
  const v = [...values].sort((a, b) => a - b), f = (x) => x.toFixed(2);
  return v.length === 1 ? f(v[0]) + "%" : `${f(v[0])} / ${f(v[(v.length - 1) >> 1])} / ${f(v[v.length - 1])}%`;
}

// The floor page: a canvas at the desktop's place and size; for each event
// of `scene` it puts the canvas pixels that the screen rectangles the
// desktop changes cover, with a screen pixel more around them.
function floorHtml(g, scene) {
  return `<!doctype html><title>floor</title><style>body{margin:0}canvas{position:absolute}</style>
<canvas id="c"></canvas><script>
"use strict";
const g = ${JSON.stringify(g)}, scene = ${JSON.stringify(scene)};
const canvas = document.getElementById("c"), context = canvas.getContext("2d");
canvas.width = g.w; canvas.height = g.h;
Object.assign(canvas.style, { left: g.left + "px", top: g.top + "px", width: g.width + "px", height: g.height + "px" });
const images = new Map();
let shade = 0;
function change(x, y, w, h) {
  const left = Math.max(0, Math.floor((x - 1) * g.w / 640)), top = Math.max(0, Math.floor((y - 1) * g.h / 350));
  const width = Math.ceil((w + 2) * g.w / 640) + 1, height = Math.ceil((h + 2) * g.h / 350) + 1;
  const key = width * 100000 + height;
  if (!images.has(key)) images.set(key, context.createImageData(width, height));
  const image = images.get(key);
  shade ^= 0xA0;
  image.data.fill(shade);
  context.putImageData(image, left, top);
}
const screenPoint = (e) => [Math.floor((e.clientX - g.left) * 640 / g.width), Math.floor((e.clientY - g.top) * 350 / g.height)];
function dots(left, top, w, h) {
  let count = 0;
  const along = (x, y, dx, dy, n) => { for (let k = 0; k < n; ++k, x += dx, y += dy) if (++count % 16 === 0) change(x, y, 1, 1); };
  along(left, top + h - 1, 1, 0, w); along(left, top, 1, 0, w); along(left + w - 1, top, 0, 1, h); along(left, top, 0, 1, h);
}
let item = 0, press = [0, 0], box = null;
addEventListener("mousedown", (e) => { press = screenPoint(e); });
addEventListener("mousemove", (e) => {
  const [x, y] = screenPoint(e);
  if (scene === "menu") {
    const now = x > 500 && x < 560 && y > 202 && y < 226 ? Math.floor((y - 203) / 8) + 1 : 0;
    if (now !== item) { if (item) change(505, 197 + 8 * item, 45, 6); if (now) change(505, 197 + 8 * now, 45, 6); item = now; }
  }
  if (scene === "drag" && (e.buttons & 1)) {
    if (box) dots(box[0], box[1], 201, 71);
    box = [200 + x - press[0], 100 + y - press[1]];
    dots(box[0], box[1], 201, 71);
  }
});
addEventListener("keydown", () => { if (scene === "typing") change(45, 176, 8, 6); });
</script>`;
}

// One run: every phase of the page on a fresh page, then the floors, then
// the blank page; the shares by phase name.
async function run(server, browser) {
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
  const mouseOn = (cdp) => async (type, x, y, buttons = 0) => {
    const p = await at(x, y);
    await cdp.send("Input.dispatchMouseEvent", { type, x: p.x, y: p.y, button: buttons ? "left" : "none",
                                                buttons, clickCount: type === "mouseMoved" ? 0 : 1 });
  };
  const mouse = mouseOn(client);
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
  const drag = async (cdp) => {
    const m = mouseOn(cdp);
    await m("mouseMoved", 250, 107);
    await m("mousePressed", 250, 107, 1);
    await hold(100);
    const share = await measure(cdp, movesPerSecond, (i) => m("mouseMoved", ...around(i, 250, 107, 60, 40), 1));
    await m("mouseReleased", 250, 107, 1);
    return share;
  };
  const dragging = await drag(client);
  await web.settle(page);

  // Text field 1 of window 4; letters and Backspace by turns, so the field
  // never fills.
  await mouse("mouseMoved", 60, 181);
  await mouse("mousePressed", 60, 181, 1);
  await hold(100);
  await mouse("mouseReleased", 60, 181, 1);
  await web.settle(page);
  const type = (cdp) => measure(cdp, keysPerSecond, async (i) => {
    const k = i % 2 ? { key: "Backspace", code: "Backspace", windowsVirtualKeyCode: 8 }
                    : { key: "x", code: "KeyX", windowsVirtualKeyCode: 88, text: "x" };
    await cdp.send("Input.dispatchKeyEvent", { type: "keyDown", ...k });
    await cdp.send("Input.dispatchKeyEvent", { type: "keyUp", ...k, text: undefined });
  });
  const typing = await type(client);
  await web.settle(page);
  await page.evaluate(() => {
    window.heldDesk = { update: window.Module.egadeskDesk, news: [] };
    window.Module.egadeskDesk = (desk) => window.heldDesk.news.push(desk);
  });
  const typingWithoutTree = await type(client);
  await page.evaluate(() => {
    const held = window.heldDesk;
    window.Module.egadeskDesk = held.update;
    held.news.forEach((desk) => held.update(desk));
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
  const overMenu = (cdp) => measure(cdp, movesPerSecond,
                                    (i) => mouseOn(cdp)("mouseMoved", 510 + (i % 20), 205 + Math.round(8 * (1 + Math.sin(i / 5)))));
  const menu = await overMenu(client);
  const geometry = await page.evaluate(() => {
    const canvas = document.getElementById("screen"), r = canvas.getBoundingClientRect();
    return { left: r.left, top: r.top, width: r.width, height: r.height, w: canvas.width, h: canvas.height };
  });

  // The floors: the same events on a canvas that puts only what changes.
  const floor = async (scene, phase) => {
    const floorPage = await (await browser.createBrowserContext()).newPage();
    await floorPage.setViewport({ width: 1280, height: 800, deviceScaleFactor: 1 });
    await floorPage.setContent(floorHtml(geometry, scene));
    const floorClient = await floorPage.createCDPSession();
    await floorClient.send("Performance.enable");
    await hold(500);
    const share = await phase(floorClient);
    await floorPage.browserContext().close();
    return share;
  };
  const dragFloor = await floor("drag", drag);
  const typingFloor = await floor("typing", type);
  const menuFloor = await floor("menu", overMenu);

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

  await page.browserContext().close();
  await blank.browserContext().close();
  return { rest, moving, blankMoving, dragging, dragFloor, typing, typingWithoutTree, typingFloor, menu, menuFloor };
}

const runs = Number(process.env.EGADESK_SPEED_RUNS || 3);
const server = await web.serve();
const browser = await web.launch();
try {
  const results = [];
  for (let i = 0; i < runs; ++i) results.push(await run(server, browser));
  const all = (name) => spread(results.map((r) => r[name]));
  const ratio = spread(results.map((r) => r.moving / r.blankMoving)).replaceAll("%", "");
  console.log(`page main thread, ${seconds} s a phase, 1280 x 800, ${runs} runs (min / median / max):`);
  console.log(`  at rest                      ${all("rest")}`);
  console.log(`  moving the pointer           ${all("moving")}   blank page, same moves ${all("blankMoving")}   ratio ${ratio}`);
  console.log(`  dragging a window            ${all("dragging")}   floor ${all("dragFloor")}`);
  console.log(`  typing                       ${all("typing")}   floor ${all("typingFloor")}`);
  console.log(`  typing, the tree's update left out   ${all("typingWithoutTree")}`);
  console.log(`  moving over the open menu    ${all("menu")}   floor ${all("menuFloor")}`);
} finally {
  await browser.close();
  server.close();
}
