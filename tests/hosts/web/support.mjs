// What the browser tests share: a static server for build-web/, Debian's
// chromium driven through puppeteer-core, the page's picture read back as
// colour numbers with the canvas's cursor over it, and the headless
// runner's pictures for comparison.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import crypto from "node:crypto";
import fs from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import zlib from "node:zlib";
import { after, before } from "node:test";
import { fileURLToPath } from "node:url";
import puppeteer from "puppeteer-core";

export const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../../..");
export const pageDir = process.env.EGADESK_PAGE_DIR || path.join(root, "build-web");
export const headless = process.env.EGADESK_HEADLESS || path.join(root, "build", "egadesk-headless");
export const width = 640, height = 350;

// The 16 colours of the standard palette, 0xRRGGBB by colour number.
export const palette = [
  0x000000, 0x0000aa, 0x00aa00, 0x00aaaa, 0xaa0000, 0xaa00aa, 0xaa5500, 0xaaaaaa,
  0x555555, 0x5555ff, 0x55ff55, 0x55ffff, 0xff5555, 0xff55ff, 0xffff55, 0xffffff,
];

// ---- serving the page ------------------------------------------------------

const types = { ".html": "text/html", ".js": "text/javascript", ".css": "text/css", ".wasm": "application/wasm",
                ".txt": "text/plain", ".png": "image/png", ".webmanifest": "application/manifest+json" };

// Serves `dir` on 127.0.0.1 at a free port, and the files a test puts into
// `server.extra`; counts the bytes it sends of `dir`.
export function serve(dir = pageDir) {
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, "http://x").pathname);
    if (server.extra.has(name)) {
      response.writeHead(200, { "Content-Type": "text/plain" }).end(server.extra.get(name));
      return;
    }
    const file = path.join(dir, name === "/" ? "index.html" : name);
    if (!file.startsWith(dir) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404).end();
      return;
    }
    // As static servers do: a file the browser already holds is confirmed
    // (304) rather than sent again, and it always asks.
    const body = fs.readFileSync(file);
    const tag = `"${crypto.createHash("sha256").update(body).digest("hex").slice(0, 16)}"`;
    const headers = { "Content-Type": types[path.extname(file)] || "application/octet-stream",
                      "Cache-Control": "no-cache", ETag: tag };
    if (request.headers["if-none-match"] === tag) {
      response.writeHead(304, headers).end();
      return;
    }
    server.bytesSent += body.length;
    response.writeHead(200, headers);
    response.end(body);
  });
  server.bytesSent = 0;
  server.extra = new Map();  // "/name" -> contents served beside the page's files
  return new Promise((resolve) => server.listen(0, "127.0.0.1", () => {
    server.url = `http://127.0.0.1:${server.address().port}/`;
    resolve(server);
  }));
}

// ---- the browser -----------------------------------------------------------

function findChromium() {
  for (const name of ["chromium", "chromium-browser"]) {
    try {
      return execFileSync("sh", ["-c", `command -v ${name}`], { encoding: "utf8" }).trim();
    } catch { /* not this one */ }
  }
  throw new Error("chromium is not installed (scripts/test.sh installs Debian's package)");
}

// Debian's chromium, headless, with a profile of its own that is removed
// afterwards; puppeteer-core never downloads a browser.
export async function launch() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "egadesk-chromium-"));
  const args = ["--disable-gpu", "--no-first-run", "--disable-background-networking", "--disable-component-update",
                "--disable-sync", `--user-data-dir=${profile}`];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  const browser = await puppeteer.launch({ executablePath: findChromium(), headless: true, args });
  // The page's downloads (screenshots, recordings) are not kept anywhere.
  const session = await browser.target().createCDPSession();
  await session.send("Browser.setDownloadBehavior", { behavior: "deny" });
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    try {
      fs.rmSync(profile, { recursive: true, force: true, maxRetries: 10, retryDelay: 100 });
    } catch (error) {
      console.warn(`could not remove the browser profile ${profile}: ${error.message}`);
    }
  };
  return browser;
}

// The built page served and a browser, shared by the cases of one test
// file: started before the first, closed after the last.
export function servedBrowser() {
  const shared = { server: null, browser: null };
  before(async () => {
    shared.server = await serve();
    shared.browser = await launch();
  });
  after(async () => {
    await shared.browser?.close();
    shared.server?.close();
  });
  return shared;
}

// A page of 1280 x 1000 CSS pixels, by default at one device pixel each:
// the stage below the bar then holds a 4:3 picture of whole columns.
export async function openPage(browser, url, deviceScaleFactor = 1, viewport = { width: 1280, height: 1000 }) {
  const page = await browser.newPage();
  await page.setViewport({ ...viewport, deviceScaleFactor });
  page.on("pageerror", (error) => { page.lastError = error; });
  await trackMouse(page);
  await page.goto(url);
  await page.waitForSelector("#stage[data-state=running][data-idle='1']");
  return page;
}

// A page in a browser context of its own (of `shared`, servedBrowser's)
// whose downloads land in a scratch folder, and the one file whose name
// ends in `ending` that arrives there, waited for.
// A page in a browser context of its own whose downloads land in a scratch
// folder, and `downloaded(ending)`, the one file of a kind that arrives
// there, read once the browser has told that it is whole: the browser
// writes a download under another name and renames it, so a file seen in
// the folder may still be filling.
export async function pageWithDownloads(shared) {
  const downloads = fs.mkdtempSync(path.join(os.tmpdir(), "egadesk-downloads-"));
  const context = await shared.browser.createBrowserContext();
  const session = await shared.browser.target().createCDPSession();
  const names = new Map(), ended = [];
  let told = () => {};
  session.on("Browser.downloadWillBegin", (e) => names.set(e.guid, e.suggestedFilename));
  session.on("Browser.downloadProgress", (e) => {
    if (e.state === "inProgress") return;
    ended.push({ name: names.get(e.guid), state: e.state });
    told();
  });
  await session.send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: downloads,
                                                     browserContextId: context.id, eventsEnabled: true });
  const downloaded = async (ending) => {
    const mine = () => ended.filter((d) => d.name?.endsWith(ending));
    let late = false;
    const timer = setTimeout(() => { late = true; told(); }, 30000);
    while (mine().length === 0 && !late) await new Promise((resolve) => { told = resolve; });
    clearTimeout(timer);
    assert.deepEqual(mine().map((d) => d.state), ["completed"], `no ${ending} file was downloaded`);
    return fs.readFileSync(path.join(downloads, mine()[0].name));
  };
  const begun = () => [...names.values()];  // the names of every download begun so far
  return { page: await openPage(context, shared.server.url), downloads, downloaded, begun };
}

// A click as a person makes it: the pointer brought to the desktop's point
// (x, y), the button held for 80 ms, so the desktop reads it down for many
// polls, then released, and the desktop left to settle.
export async function click(page, x, y, button = "left") {
  const p = await pagePoint(page, x, y);
  await page.mouse.move(p.x, p.y);
  await page.mouse.down({ button });
  await new Promise((resolve) => setTimeout(resolve, 80));
  await page.mouse.up({ button });
  await settle(page);
}

// A drag as a person makes it: the button pressed at the desktop's point
// (x1, y1) and held 80 ms, the pointer carried in 8 steps to (x2, y2),
// held there 80 ms, released, and the desktop left to settle.
export async function drag(page, x1, y1, x2, y2) {
  const from = await pagePoint(page, x1, y1), to = await pagePoint(page, x2, y2);
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  await new Promise((resolve) => setTimeout(resolve, 80));
  await page.mouse.move(to.x, to.y, { steps: 8 });
  await new Promise((resolve) => setTimeout(resolve, 80));
  await page.mouse.up();
  await settle(page);
}

// Waits until the desktop has settled: nothing queued, nothing to draw.
export async function settle(page, state = "running") {
  await page.waitForFunction(
    (s) => document.getElementById("stage").dataset.state === s && document.getElementById("stage").dataset.idle === "1",
    { timeout: 10000 }, state);
}

// Waits until the page has placed the picture for the stage as it is now:
// after anything that changes the stage's size (a resize, a status line
// that grows) the browser lays the page out first and tells the page of
// the stage's new size later, so until then the picture keeps its old size
// and place. Placed, it fills the stage's width or its height, lies within
// the stage, and its canvas has a pixel for each device pixel. The page
// sizes it from the stage's size in whole CSS pixels (clientWidth), and
// rounds to device pixels, half of one either way.
async function picturePlaced(page) {
  await page.waitForFunction(() => {
    const s = document.getElementById("stage"), c = document.getElementById("screen");
    const stage = s.getBoundingClientRect(), r = c.getBoundingClientRect();
    const near = 0.5 / devicePixelRatio + 0.01, edge = near + 0.5;
    const within = r.left >= stage.left - edge && r.top >= stage.top - edge &&
                   r.right <= stage.right + edge && r.bottom <= stage.bottom + edge;
    const fills = Math.abs(r.width - s.clientWidth) <= near || Math.abs(r.height - s.clientHeight) <= near;
    return within && fills && c.width === Math.round(r.width * devicePixelRatio);
  }, { timeout: 10000 });
}

// Waits until the desktop rests and all of its kept session has gone to
// the browser.
export async function keptSessionSaved(page) {
  await settle(page);
  await page.waitForFunction(() => {
    const stage = document.getElementById("stage");
    return stage.dataset.saved === "1" &&
      Number(stage.dataset.keptSession) === Module.FS.stat("/desk/kept/egadesk-session.txt").size;
  }, { timeout: 10000 });
}

// The picture placed for the stage as it is, and the desktop settled.
export async function settleLayout(page) {
  await picturePlaced(page);
  await settle(page);
}

// The picture the page presents, as colour numbers (-1 for a colour that
// is none of the 16).
export async function readScreen(page) {
  const rgba = await page.evaluate(() => {
    const c = document.getElementById("picture");
    return Array.from(c.getContext("2d").getImageData(0, 0, c.width, c.height).data);
  });
  const byColour = new Map(palette.map((rgb, i) => [rgb, i]));
  const screen = new Int8Array(width * height);
  for (let i = 0; i < screen.length; ++i) {
    const rgb = rgba[4 * i] << 16 | rgba[4 * i + 1] << 8 | rgba[4 * i + 2];
    screen[i] = byColour.has(rgb) ? byColour.get(rgb) : -1;
  }
  return screen;
}

// Where the person's mouse is on the page, kept across reloads, so a test
// can tell where the canvas's cursor stands.
export async function trackMouse(page) {
  await page.evaluateOnNewDocument(() => {
    // Pointer events: the page's press keeps the mouse's own events from coming during a drag.
    window.addEventListener("pointermove", (e) => { window.egadeskTestMouse = [e.clientX, e.clientY]; }, true);
  });
}

// The canvas's cursor: { style: "none" } or another keyword, or { style:
// "image", hot: [x, y], width, height, rgba } with the image decoded, and
// `edge`, the image it falls back on at the page's edges, decoded too (or
// null); and the canvas's size in CSS pixels.
export async function readCursor(page) {
  return page.evaluate(async () => {
    const canvas = document.getElementById("screen");
    const style = getComputedStyle(canvas).cursor;
    const r = canvas.getBoundingClientRect();
    const images = [];
    let rest = style;
    for (let m; (m = /^url\("(data:image\/png;base64,[^"]*)"\) (-?\d+) (-?\d+), /.exec(rest)); rest = rest.slice(m[0].length))
      images.push({ url: m[1], hot: [Number(m[2]), Number(m[3])] });
    if (images.length === 0 || rest !== "auto") return { style, canvas: [r.width, r.height] };
    const decoded = await Promise.all(images.map(async ({ url, hot }) => {
      const image = new Image();
      image.src = url;
      await image.decode();
      const c = document.createElement("canvas");
      c.width = image.width;
      c.height = image.height;
      const context = c.getContext("2d");
      context.drawImage(image, 0, 0);
      return { hot, width: c.width, height: c.height, rgba: Array.from(context.getImageData(0, 0, c.width, c.height).data) };
    }));
    return { style: "image", ...decoded[0], edge: decoded[1] || null, images: decoded.length, canvas: [r.width, r.height] };
  });
}

// The arrow enlarged as a picture of w x h pixels enlarges the 640 x 350
// screen: screen column c covers columns c * w / 640 up to (c + 1) * w / 640.
// RGBA, clear around the arrow.
export function scaledArrow(w, h) {
  const edge = (cell, shown, screen) => Math.floor(cell * shown / screen);
  const out = { width: edge(10, w, width), height: edge(14, h, height) };
  out.rgba = new Array(out.width * out.height * 4).fill(0);
  arrow.forEach((row, cy) => [...row].forEach((cell, cx) => {
    if (cell === " ") return;
    const v = cell === "X" ? 0 : 255;
    for (let y = edge(cy, h, height); y < edge(cy + 1, h, height); ++y)
      for (let x = edge(cx, w, width); x < edge(cx + 1, w, width); ++x) out.rgba.splice(4 * (y * out.width + x), 4, v, v, v, 255);
  }));
  return out;
}

// Chromium drops cursor images over 32 pixels where they would stick out
// of the page, and takes the next: then the arrow of a picture 800 CSS
// pixels tall.
const largestAtEdge = 32, pictureForEdge = 800;

function imageDifference(image, want, what) {
  if (image.hot[0] !== 0 || image.hot[1] !== 0) return `${what}: the hot spot is at ${image.hot}, not at the tip`;
  if (image.width !== want.width || image.height !== want.height)
    return `${what} is ${image.width} x ${image.height}, the arrow at its size ${want.width} x ${want.height}`;
  for (let i = 0; i < want.rgba.length; i += 4) {
    const got = image.rgba.slice(i, i + 4), wanted = want.rgba.slice(i, i + 4);
    if (got.join() !== wanted.join())
      return `${what}: pixel ${(i / 4) % want.width},${Math.floor(i / 4 / want.width)} is ${got}, the arrow's is ${wanted}`;
  }
  return "";
}

// "" when the cursor is the desktop's arrow at the canvas's size with its
// hot spot at the tip, followed where that is too large for the page's
// edges by the smaller arrow; otherwise what is wrong.
export function cursorDifference(cursor) {
  if (cursor.style !== "image") return `the canvas's cursor is ${cursor.style}, not the desktop's pointer`;
  const [w, h] = cursor.canvas.map(Math.round);
  const want = scaledArrow(w, h);
  const wrong = imageDifference(cursor, want, "the cursor");
  if (wrong) return wrong;
  const needsEdge = want.width > largestAtEdge || want.height > largestAtEdge;
  if (!needsEdge) return cursor.images === 1 ? "" : `${cursor.images} cursor images for a cursor that fits everywhere`;
  if (!cursor.edge) return `no smaller cursor for the page's edges beside one of ${want.width} x ${want.height}`;
  return imageDifference(cursor.edge, scaledArrow(Math.round(w * pictureForEdge / h), pictureForEdge), "the edge's cursor");
}

// The screen pixel under the person's mouse, or null when the mouse is not
// over the canvas (or never came to the page).
async function mouseOnScreen(page) {
  const r = await page.evaluate(() => {
    const at = window.egadeskTestMouse, canvas = document.getElementById("screen");
    if (!at || document.elementFromPoint(at[0], at[1]) !== canvas) return null;
    const s = document.getElementById("stage").getBoundingClientRect(), c = canvas.getBoundingClientRect();
    return { px: Math.floor(at[0] - s.left), py: Math.floor(at[1] - s.top), cx: c.left - s.left, cy: c.top - s.top,
             w: c.width, h: c.height };
  });
  if (!r) return null;
  const back = (p, origin, size, cells) => Math.floor((p + 0.5 - origin) * cells / size);
  return { x: back(r.px, r.cx, r.w, width), y: back(r.py, r.cy, r.h, height) };
}

// What a person sees, as colour numbers: the picture, and over it the
// canvas's cursor where the mouse is, once the cursor is checked to be the
// desktop's arrow at the picture's size (it throws otherwise). While the
// cursor is none (a replay paints the pointer into the picture) or the
// page's own (the desktop has ended), the picture alone.
// `at`, the screen pixel the mouse was put on, stands in for a page that
// does not track the mouse.
export async function readShown(page, at = undefined) {
  const screen = await readScreen(page);
  const cursor = await readCursor(page);
  if (cursor.style === "none" || cursor.style === "auto") return screen;
  const wrong = cursorDifference(cursor);
  if (wrong) throw new Error(wrong);
  if (at === undefined) at = await mouseOnScreen(page);
  return at ? withPointer(screen, { visible: true, ...at }) : screen;
}

// The person's hand comes to the desktop's pointer (`mouse` as the runner's
// state gives it), as after a replay or a start, where the pointer stands
// and the mouse is elsewhere (on a button): the desktop does not move, and
// the cursor is where the pointer stands. The screen pixel the mouse is
// on, or null while the pointer is hidden.
export async function handToPointer(page, mouse) {
  if (!mouse.visible) return null;
  const p = await pagePoint(page, mouse.x, mouse.y);
  await page.mouse.move(p.x, p.y);
  await settle(page);
  return { x: mouse.x, y: mouse.y };
}

// Where the stage stands on the page, and the picture within it, once the
// page has placed the picture for the stage as it is.
async function pictureBox(page) {
  await picturePlaced(page);
  return page.evaluate(() => {
    const s = document.getElementById("stage").getBoundingClientRect();
    const c = document.getElementById("screen").getBoundingClientRect();
    return { sx: s.left, sy: s.top, cx: c.left - s.left, cy: c.top - s.top, w: c.width, h: c.height };
  });
}

// Page coordinates of the middle of screen pixel (x, y), chosen so that the
// page maps them back onto that pixel.
export async function pagePoint(page, x, y) {
  const r = await pictureBox(page);
  const back = (p, origin, size, cells) => Math.floor((p + 0.5 - origin) * cells / size);
  const near = (want, origin, size, cells) => {
    const guess = Math.floor(origin + (want + 0.5) * size / cells);
    for (const p of [guess, guess - 1, guess + 1]) if (back(p, origin, size, cells) === want) return p;
    throw new Error(`no page position lands on screen position ${want}`);
  };
  return { x: r.sx + near(x, r.cx, r.w, width), y: r.sy + near(y, r.cy, r.h, height) };
}

// ---- the headless runner -----------------------------------------------------

// Decodes an 8-bit palette PNG, as the runner writes it, into its indices.
export function decodePalettePng(bytes) {
  let at = 8, w = 0, h = 0;
  const data = [];
  while (at < bytes.length) {
    const length = bytes.readUInt32BE(at), type = bytes.toString("latin1", at + 4, at + 8);
    if (type === "IHDR") {
      w = bytes.readUInt32BE(at + 8);
      h = bytes.readUInt32BE(at + 12);
      if (bytes[at + 16] !== 8 || bytes[at + 17] !== 3) throw new Error("not an 8-bit palette PNG");
    }
    if (type === "IDAT") data.push(bytes.subarray(at + 8, at + 8 + length));
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(data));
  const out = new Uint8Array(w * h);
  for (let y = 0; y < h; ++y) {
    const filter = raw[y * (w + 1)];
    for (let x = 0; x < w; ++x) {
      const v = raw[y * (w + 1) + 1 + x];
      const a = x > 0 ? out[y * w + x - 1] : 0, b = y > 0 ? out[(y - 1) * w + x] : 0;
      const c = x > 0 && y > 0 ? out[(y - 1) * w + x - 1] : 0;
      let p = 0;
      if (filter === 1) p = a;
      else if (filter === 2) p = b;
      else if (filter === 3) p = (a + b) >> 1;
      else if (filter === 4) {
        const e = a + b - c, pa = Math.abs(e - a), pb = Math.abs(e - b), pc = Math.abs(e - c);
        p = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      out[y * w + x] = (v + p) & 0xff;
    }
  }
  return { width: w, height: h, pixels: out };
}

// Runs the headless runner on `script` in a copy of examples/ (with the
// files of `extra` added) and returns its last screen (decoded, and the
// PNG file's bytes) and state, and the pictures of the PNG files named in
// `snaps` that the script wrote.
export function runRunner(script, extra = {}, snaps = []) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), "egadesk-runner-"));
  try {
    for (const f of fs.readdirSync(path.join(root, "examples"))) fs.copyFileSync(path.join(root, "examples", f), path.join(folder, f));
    for (const [name, text] of Object.entries(extra)) fs.writeFileSync(path.join(folder, name), text);
    fs.writeFileSync(path.join(folder, "script.txt"), script);
    try {
      execFileSync(headless, ["--script", "script.txt", "--snap", "end.png", "--state", "end.json"], { cwd: folder, stdio: "pipe" });
    } catch (error) {
      if (error.status !== 1) throw error;  // 1: a start-up stop, which a test may want
    }
    const png = fs.readFileSync(path.join(folder, "end.png"));
    return { screen: decodePalettePng(png).pixels, png,
             state: JSON.parse(fs.readFileSync(path.join(folder, "end.json"), "utf8")),
             snaps: Object.fromEntries(snaps.map((name) => [name,
               decodePalettePng(fs.readFileSync(path.join(folder, name))).pixels])) };
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
}

// The driver's arrow, tip at the top-left: X outline (black), o body (white).
export const arrow = [
  "X         ", "XX        ", "XoX       ", "XooX      ", "XoooX     ", "XooooX    ", "XoooooX   ",
  "XooooooX  ", "XoooooooX ", "XooooXXXXX", "XooXooX   ", "XoX XooX  ", "XX   XooX ", "      XX  ",
];

// The runner's screen as the page shows it: with the pointer where the
// runner's state has it, while it is shown.
export function withPointer(screen, mouse) {
  const out = Int8Array.from(screen);
  if (!mouse.visible) return out;
  arrow.forEach((row, dy) => [...row].forEach((cell, dx) => {
    const x = mouse.x + dx, y = mouse.y + dy;
    if (cell !== " " && x < width && y < height) out[y * width + x] = cell === "X" ? 0 : 15;
  }));
  return out;
}

// The pixels where two screens differ, as "x,y: a != b" lines (at most 10).
export function differences(actual, expected) {
  const lines = [];
  let count = 0;
  for (let i = 0; i < width * height; ++i) {
    if (actual[i] === expected[i]) continue;
    if (++count <= 10) lines.push(`${i % width},${Math.floor(i / width)}: page ${actual[i]} != runner ${expected[i]}`);
  }
  return count === 0 ? "" : `${count} pixels differ\n${lines.join("\n")}`;
}

// ---- a phone ---------------------------------------------------------------

// The phones and tablets the page is tried on, in CSS pixels, portrait.
export const devices = [
  { name: "small phone", width: 320, height: 568 },
  { name: "phone", width: 390, height: 844 },
  { name: "tablet", width: 768, height: 1024 },
];

// Sets the page's viewport as a phone's, with touch, through DevTools.
export async function emulatePhone(client, width, height, deviceScaleFactor = 3) {
  await client.send("Emulation.setDeviceMetricsOverride", { width, height, deviceScaleFactor, mobile: true });
  await client.send("Emulation.setTouchEmulationEnabled", { enabled: true, maxTouchPoints: 5 });
}

// A page opened as a phone of `width` x `height` CSS pixels shows it;
// `page.client` is its DevTools session, for touches.
export async function openPhone(browser, url, width = 390, height = 844) {
  const page = await browser.newPage();
  page.client = await page.createCDPSession();
  await emulatePhone(page.client, width, height);
  page.on("pageerror", (error) => { page.lastError = error; });
  await page.goto(url);
  await page.waitForSelector("#stage[data-state=running][data-idle='1']");
  return page;
}

// The whole page position nearest the middle of screen pixel (x, y), and
// the screen pixel the page maps it back onto: on a phone a CSS pixel is
// more than one screen pixel wide, so not every pixel can be touched.
export async function touchPoint(page, x, y) {
  const r = await pictureBox(page);
  const back = (p, origin, size, cells) => Math.floor((p + 0.5 - origin) * cells / size);
  const near = (want, origin, size, cells) => {
    const guess = Math.round(origin + (want + 0.5) * size / cells - 0.5);
    const distance = (p) => Math.abs(back(p, origin, size, cells) - want);
    return [guess, guess - 1, guess + 1].reduce((best, p) => (distance(p) < distance(best) ? p : best));
  };
  const px = near(x, r.cx, r.w, width), py = near(y, r.cy, r.h, height);
  return { x: r.sx + px, y: r.sy + py, screenX: back(px, r.cx, r.w, width), screenY: back(py, r.cy, r.h, height) };
}

// Fingers on the page through DevTools, each known by its place in
// `points` or its `id`: touchStart and touchMove give the fingers down after
// this change, touchEnd the ones that lift ([] lifts them all).
export async function touches(page, type, points) {
  await page.client.send("Input.dispatchTouchEvent", {
    type, touchPoints: points.map((p, i) => ({ x: p.x, y: p.y, id: p.id ?? i, radiusX: 4, radiusY: 4, force: 1 })),
  });
}
