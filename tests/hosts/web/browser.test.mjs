// The web page in Debian's chromium, driven as a person would: real mouse
// and key events at page coordinates through the DevTools protocol, the
// page's picture read back and held against the headless runner's.
//
// Sections:
//   the same input        real events and a runner script made from one list
//   the cases             each way a person works the page, against the runner
//   the pointer           the desktop's pointer shown as the canvas's cursor
import assert from "node:assert/strict";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { test } from "node:test";
import * as web from "./support.mjs";

const shared = web.servedBrowser();

// Each test gets a context of its own, so its IndexedDB starts empty.
async function freshPage(deviceScaleFactor = 1) {
  const context = await shared.browser.createBrowserContext();
  return web.openPage(context, shared.server.url, deviceScaleFactor);
}

// ---- the same input, as real events and as a runner script ----------------

const hold = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
// Longer than the page's shortest button state, as a person's click is.
const clickMs = 80;

// An action list gives both: `events` plays it on the page, `script` writes
// it for the runner. A press on a window that is not active focuses it at
// once and acts on it one tick later, so presses last two ticks.
const act = {
  click: (x, y, button = "left") => ({
    async events(page) {
      const p = await web.pagePoint(page, x, y);
      await page.mouse.move(p.x, p.y);
      await page.mouse.down({ button });
      await hold(clickMs);
      await page.mouse.up({ button });
    },
    script: `move ${x} ${y}\npress ${button}\nidle 2\nrelease ${button}\nidle 2\n`,
  }),
  drag: (x1, y1, x2, y2) => ({
    async events(page) {
      const from = await web.pagePoint(page, x1, y1), to = await web.pagePoint(page, x2, y2);
      await page.mouse.move(from.x, from.y);
      await page.mouse.down();
      await hold(clickMs);
      await page.mouse.move(to.x, to.y, { steps: 8 });
      await hold(clickMs);
      await page.mouse.up();
    },
    script: `move ${x1} ${y1}\npress left\nidle 2\nmove ${x2} ${y2}\nidle 2\nrelease left\nidle 2\n`,
  }),
  type: (text) => ({
    async events(page) { await page.keyboard.type(text, { delay: 20 }); },
    script: `type ${text}\nidle 2\n`,
  }),
  key: (name, pageName = name) => ({
    async events(page) { await page.keyboard.press(pageName); },
    script: `key ${name}\nidle 2\n`,
  }),
  move: (x, y) => ({
    async events(page) {
      const p = await web.pagePoint(page, x, y);
      await page.mouse.move(p.x, p.y);
    },
    script: `move ${x} ${y}\nidle 2\n`,
  }),
};

async function play(page, actions) {
  for (const a of actions) {
    await a.events(page);
    await web.settle(page);
  }
}

const script = (actions) => actions.map((a) => a.script).join("");

// The context menu's items lie 5, 13 and 21 rows below where it opened.
const menu = (x, y, item) => [act.click(x, y, "right"), act.click(x + 10, y + 6 + 8 * (item - 1))];
// The load dialog opens at (80, 80): its field at (93, 106), RUN at (115, 121).
const loadProgram = (name) => [...menu(500, 200, 2), act.click(120, 111), act.type(name), act.key("Enter"),
                               act.click(135, 128)];

// What a person sees (the picture and the canvas's cursor at the mouse)
// against the runner's screen with the pointer where its state has it.
async function assertSameScreen(page, runner, what) {
  const shown = await web.readShown(page);
  const expected = web.withPointer(runner.screen, runner.state.mouse);
  assert.equal(web.differences(shown, expected), "", what);
}


// ---- the cases -------------------------------------------------------------

test("the first screen is the runner's, pointer and all", async () => {
  const page = await freshPage();
  const runner = web.runRunner("");
  assert.ok(runner.state.mouse.visible, "the runner's first screen shows no pointer");
  // The picture itself never holds the pointer: the canvas's cursor does.
  assert.equal(web.differences(await web.readScreen(page), Int8Array.from(runner.screen)), "", "the picture alone");
  await web.handToPointer(page, runner.state.mouse);
  await assertSameScreen(page, runner, "first screen");
  assert.equal(page.lastError, undefined);
});

// At 1.5 device pixels a CSS pixel, as on many laptops, a screen pixel is
// no whole number of either.
for (const scale of [1, 1.5]) test(
  `a sequence of real events ends on the runner's screen for the same script (${scale} device pixels a CSS pixel)`,
  async () => {
  const actions = [
    act.click(67, 80),                 // tick checkbox 1 of window 1
    act.click(142, 57),                // close window 1 by its close box
    act.drag(250, 107, 330, 40),       // window 2 by its title bar
    act.click(60, 181),                // into text field 1 of window 4
    act.type("AB1"),
    act.key("Backspace"),
    act.key("Enter"),
    act.click(213, 184),               // "Show password" in window 4
    act.click(166, 291),               // Radio 2 in window 3
    ...menu(500, 300, 1),              // Refresh...
    ...loadProgram("HELLO"),
    act.move(600, 20),
  ];
  const page = await freshPage(scale);
  await play(page, actions);
  const runner = web.runRunner(script(actions));
  const open = (title) => runner.state.windows.some((w) => w.inUse === 1 && w.title === title);
  assert.ok(!open("Window demo 1"), "the script did not close window 1");
  assert.equal(runner.state.checkboxes[0].checked, 1, "the script did not tick checkbox 1");
  assert.equal(runner.state.textFields[0].text, "Textfield 1AB", "the script did not type into the field");
  assert.ok(runner.state.windows.some((w) => w.inUse === 1 && w.x1 === 280 && w.y1 === 33 && w.title === "Window demo 2"),
            "the script did not drag window 2");
  assert.equal(runner.state.radios[1].selected, 1, "the script did not choose Radio 2");
  assert.ok(open("Hello"), "the script did not load HELLO.ZEP");
  await assertSameScreen(page, runner, "after the sequence");
});

// An 80 ms click on "Load" lasts many polls. The dialog comes up in front
// with its field taking keys and stays so until the button is up: the name
// typed straight after it loads, with no click into the field.
test("Load chosen with a real click takes the name typed at once", async () => {
  const actions = [...menu(500, 200, 2), act.type("HELLO"), act.key("Enter"), act.move(600, 20)];
  const page = await freshPage();
  await play(page, actions);
  const runner = web.runRunner(script(actions));
  assert.ok(runner.state.windows.some((w) => w.inUse === 1 && w.title === "Hello"), "the runner did not load HELLO.ZEP");
  assert.equal(runner.state.globals.loadWindow, 0);
  await assertSameScreen(page, runner, "after loading HELLO");
});

// The load step ends the turn in which Enter ends the name: a press in the
// very next poll, as a script played in the page gives it, is the person's
// and focuses window 1 through its title bar.
test("the press in the poll after Enter in the Load dialog reaches the desktop", async () => {
  const script = "move 400 300\npress right\nrelease right\nmove 420 314\npress left\nrelease left\n" +
                 "type hello\nmove 100 57\nkey Enter\npress left\nrelease left\nidle 2\n";
  const runner = web.runRunner(script);
  assert.equal(runner.state.globals.activeWindow, 1, "the runner's press after Enter did not focus window 1");
  assert.ok(runner.state.windows.some((w) => w.inUse === 1 && w.title === "Hello"), "the runner did not load HELLO.ZEP");
  const page = await (await shared.browser.createBrowserContext()).newPage();
  await page.setViewport({ width: 1280, height: 1000, deviceScaleFactor: 1 });
  await web.trackMouse(page);
  shared.server.extra.set("/scripts/load-then-press.txt", script);
  await page.goto(shared.server.url + "?script=scripts/load-then-press.txt");
  await page.waitForSelector("#stage[data-replay=done]");
  await web.settle(page);
  const shown = await web.readScreen(page);
  assert.equal(shown[54 * web.width + 60], 1, "window 1's title bar is not in the active colour");
  await web.handToPointer(page, runner.state.mouse);
  await assertSameScreen(page, runner, "after the press");
});

test(".ZEP files added through the file chooser and by dropping stay across a reload and load", async () => {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), "egadesk-upload-"));
  const program = "CREATEWINDOW 300 200 150 60 Mine\r\n", dropped = "CREATEWINDOW 420 20 120 50 Dropped\r\n";
  fs.writeFileSync(path.join(folder, "mine.zep"), program);
  fs.writeFileSync(path.join(folder, "Other.Zep"), dropped);
  const page = await freshPage();
  const [chooser] = await Promise.all([page.waitForFileChooser(), page.click("#add")]);
  await chooser.accept([path.join(folder, "mine.zep")]);
  await page.waitForFunction(() => document.getElementById("status").textContent.includes("copied into the folder as MINE.ZEP"));
  const client = await page.createCDPSession();
  const drag = { items: [], files: [path.join(folder, "Other.Zep")], dragOperationsMask: 1 };
  const where = await web.pagePoint(page, 320, 175);
  for (const type of ["dragEnter", "dragOver", "drop"])
    await client.send("Input.dispatchDragEvent", { type, x: where.x, y: where.y, data: drag });
  await page.waitForFunction(() => document.getElementById("status").textContent.includes("copied into the folder as OTHER.ZEP"));
  await page.waitForFunction(() => document.getElementById("stage").dataset.saved === "1");
  await page.reload();
  await web.settle(page);
  const actions = [...loadProgram("MINE"), ...loadProgram("OTHER"), act.move(600, 20)];
  await play(page, actions);
  const runner = web.runRunner(script(actions), { "MINE.ZEP": program, "OTHER.ZEP": dropped });
  assert.ok(runner.state.windows.some((w) => w.title === "Mine"), "the runner did not load MINE.ZEP");
  assert.ok(runner.state.windows.some((w) => w.title === "Dropped"), "the runner did not load OTHER.ZEP");
  await assertSameScreen(page, runner, "after loading MINE");
  fs.rmSync(folder, { recursive: true, force: true });
});

// Chooses `files` (names in `folder`) through the page's real file chooser
// and returns the status line once it answers.
async function choose(page, folder, files) {
  const before = await page.$eval("#status", (s) => s.textContent);
  const [chooser] = await Promise.all([page.waitForFileChooser(), page.click("#add")]);
  await chooser.accept(files.map((f) => path.join(folder, f)));
  await page.waitForFunction((old) => document.getElementById("status").textContent !== old, {}, before);
  return page.$eval("#status", (s) => ({ lines: s.textContent.split("\n"), error: s.classList.contains("error") }));
}

test("each file of a choice is taken or refused on its own, by the window's rule, and what was taken stays", async () => {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), "egadesk-upload-"));
  const good = "CREATEWINDOW 300 200 150 60 Good\r\n", better = "CREATEWINDOW 300 200 150 60 Better\r\n";
  const refusedName = " is not copied: a program's name must be 1 to 8 letters, digits or _";  // as the window says
  const files = [
    { name: "GOOD.ZEP", text: good, line: "GOOD.ZEP copied into the folder as GOOD.ZEP: choose Load and type GOOD" },
    // Taken, and what the checker finds amiss said under it.
    { name: "COMMA.ZEP", text: "CREATEWINDOW 10,10,100,50,Commas\r\n",
      line: ["COMMA.ZEP copied into the folder as COMMA.ZEP: choose Load and type COMMA",
             "COMMA.ZEP:1:16: warning: a comma ends the item: CREATEWINDOW gets 1 of its 5 arguments here (the " +
             "missing ones count as 0 and an empty title), and what follows the comma is read as a new item; " +
             "separate the arguments with single spaces"] },
    { name: "bad.doc", text: "x", line: "bad.doc is neither a program file (.ZEP), a KAV.CFG nor a script (.txt)" },
    { name: "a-b!.zep", text: good, line: "a-b!.zep" + refusedName },
    { name: "toolongname.zep", text: good, line: "toolongname.zep" + refusedName },
    { name: "big.zep", text: "x".repeat((1 << 20) + 1),
      line: "big.zep is not copied: larger than 1 MiB, too large for a program file" },
  ];
  for (const f of files) fs.writeFileSync(path.join(folder, f.name), f.text);
  const page = await freshPage();
  const status = await choose(page, folder, files.map((f) => f.name));
  assert.deepEqual(status.lines, files.flatMap((f) => f.line));
  assert.ok(status.error, "the refusals are not shown as such");
  await page.waitForFunction(() => document.getElementById("stage").dataset.saved === "1");
  const kept = async () => (await page.evaluate(() => Module.FS.readdir("/desk"))).filter((n) => /\.(zep|doc)$/i.test(n));
  const examples = fs.readdirSync(path.join(web.root, "examples")).filter((n) => /\.zep$/i.test(n));
  assert.deepEqual((await kept()).sort(), [...examples, "COMMA.ZEP", "GOOD.ZEP"].sort());

  // The same name again replaces the file, and says so.
  fs.mkdirSync(path.join(folder, "new"));
  fs.writeFileSync(path.join(folder, "new", "good.zep"), better);
  const again = await choose(page, path.join(folder, "new"), ["good.zep"]);
  assert.deepEqual(again, { lines: ["good.zep replaced GOOD.ZEP in the folder: choose Load and type GOOD"], error: false });
  await page.waitForFunction(() => document.getElementById("stage").dataset.saved === "1");

  await page.reload();
  await web.settle(page);
  assert.deepEqual((await kept()).sort(), [...examples, "COMMA.ZEP", "GOOD.ZEP"].sort());
  const actions = [...loadProgram("GOOD"), act.move(600, 20)];
  await play(page, actions);
  const runner = web.runRunner(script(actions), { "GOOD.ZEP": better });
  assert.ok(runner.state.windows.some((w) => w.inUse === 1 && w.title === "Better"), "the runner did not load GOOD.ZEP");
  await assertSameScreen(page, runner, "after loading GOOD");
  fs.rmSync(folder, { recursive: true, force: true });
});

// The desktop shows nothing when "Load" finds every window slot taken; the
// status line says it.
test("a Load with all 20 window slots taken is said on the status line", async () => {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), "egadesk-upload-"));
  const line = "CREATEWINDOW 10 10 50 50 A CREATEWINDOW 20 20 50 50 B CREATEWINDOW 30 30 50 50 C\r\n";
  fs.writeFileSync(path.join(folder, "FULL.ZEP"), line.repeat(6));
  const page = await freshPage();
  await choose(page, folder, ["FULL.ZEP"]);
  await play(page, [...loadProgram("FULL"), act.move(600, 300)]);
  const runner = web.runRunner(script([...loadProgram("FULL"), act.move(600, 300)]), { "FULL.ZEP": line.repeat(6) });
  assert.equal(runner.state.windows.slice(0, 20).filter((w) => w.inUse === 1).length, 20, "the slots are not full");
  await play(page, menu(600, 300, 2));
  await page.waitForFunction(() => document.getElementById("status").textContent.startsWith("Load opened nothing"));
  assert.equal(await page.$eval("#status", (s) => s.textContent),
               "Load opened nothing: all 20 window slots are taken; close a window, then choose Load again");
  fs.rmSync(folder, { recursive: true, force: true });
});

test("opened from the file system, the page says it must be served and how", async () => {
  const page = await (await shared.browser.createBrowserContext()).newPage();
  await page.goto("file://" + path.join(web.pageDir, "index.html"));
  await page.waitForSelector("#stage[data-state=failed]", { timeout: 10000 });
  const shown = await page.evaluate(() => [getComputedStyle(document.getElementById("stage"), "::before").content,
                                           document.getElementById("status").textContent]);
  // The page may come without its source (the release's zip): any static
  // server is named, with an example to run in its folder.
  for (const text of shown) assert.match(text, /must be served.*any static web server.*python3 -m http\.server/, text);
});

test("the page has the desktop's icon and asks for nothing that is missing", async () => {
  const context = await shared.browser.createBrowserContext();
  const page = await context.newPage();
  const missing = [], asking = new Set();
  page.on("request", (r) => asking.add(r));
  page.on("response", (r) => { if (r.status() >= 400) missing.push(r.status() + " " + r.url()); });
  let allAnswered = () => {};
  const ended = (r) => { asking.delete(r); if (asking.size === 0) allAnswered(); };
  page.on("requestfinished", ended);
  page.on("requestfailed", ended);
  // The browser asks for the icon once the page has loaded, after the desktop's files.
  const icon = page.waitForResponse((r) => /\/(egadesk-\d+\.png|favicon\.ico)$/.test(r.url()), { timeout: 30000 });
  await page.goto(shared.server.url);
  await page.waitForSelector("#stage[data-state=running][data-idle='1']");
  const response = await icon;
  // What the page asked for until now has all been answered.
  await new Promise((resolve) => { allAnswered = resolve; if (asking.size === 0) resolve(); });
  // 304: another page of this browser fetched the icon before, and the
  // server confirmed the copy the browser holds.
  assert.ok([200, 304].includes(response.status()), `${response.status()} ${response.url()}`);
  const png = await response.buffer(), size = /-(\d+)\.png$/.exec(response.url());
  assert.equal(png.subarray(1, 4).toString("latin1"), "PNG", response.url());
  assert.equal(png.readUInt32BE(16), Number(size[1]), "the icon is not as wide as its name says");
  assert.deepEqual(missing, []);
});

test("a KAV.CFG that is not a number is refused when added; one in the folder shows the stop message, and the page starts again", async () => {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), "egadesk-upload-"));
  const config = "blue,8,3\r\n";
  fs.writeFileSync(path.join(folder, "KAV.CFG"), config);
  const page = await freshPage();
  const kept = () => page.evaluate(() => new TextDecoder("latin1").decode(Module.FS.readFile("/desk/KAV.CFG")));
  const before = await kept();
  const status = await choose(page, folder, ["KAV.CFG"]);
  assert.deepEqual(status, { lines: ["KAV.CFG is not copied: line 1: \"blue\" is not a number: the desktop stops at " +
                                     "its start; the active title colour is a colour number from 0 to 15"], error: true });
  assert.equal(await kept(), before, "the refused KAV.CFG replaced the folder's");

  // One that reached the folder otherwise stops the desktop at its start.
  await page.evaluate((text) => Module.FS.writeFile("/desk/KAV.CFG", text), config);
  await page.click("#restart");
  await web.settle(page, "stopped");
  const runner = web.runRunner("", { "KAV.CFG": config });
  assert.equal(runner.state.end, "stop");
  await assertSameScreen(page, runner, "the stop message");
  assert.ok(await page.$eval("#ended", (e) => !e.hidden), "no way to start again is offered");

  // The examples back (the changed KAV.CFG replaced once the page asks), and
  // a new start reaches the desktop again.
  await page.click("#restore");
  await page.waitForSelector("#ask[open]");
  assert.match(await page.$eval("#ask-text", (p) => p.textContent), /^Restore examples replaces KAV\.CFG /);
  await page.click("#ask-yes");
  await page.waitForSelector("#ask:not([open])");
  await page.click("#again");
  await web.settle(page, "running");
  const again = web.runRunner("");
  await web.handToPointer(page, again.state.mouse);
  await assertSameScreen(page, again, "after starting again");
  fs.rmSync(folder, { recursive: true, force: true });
});

test("Shut down leaves the closing screen's lines on the page until it starts again", async () => {
  const actions = menu(400, 300, 3);
  const page = await freshPage();
  for (const a of actions) await a.events(page);
  await web.settle(page, "ended");
  const runner = web.runRunner(script(actions));
  assert.equal(runner.state.end, "shutdown");
  const shown = await web.readScreen(page);
  const rowsWithInk = new Set();
  for (let i = 0; i < shown.length; ++i) {
    assert.ok(shown[i] === 0 || shown[i] === 7, `pixel ${i % 640},${Math.floor(i / 640)} is colour ${shown[i]}`);
    if (shown[i] === 7) rowsWithInk.add(Math.floor(i / 640 / 14));
  }
  const rowsWithText = runner.state.screen.text.flatMap((line, row) => (line.trim() ? [row] : []));
  assert.ok(rowsWithText.length >= 2, "the runner's closing screen has no lines");
  assert.deepEqual([...rowsWithInk].sort((a, b) => a - b), rowsWithText);
  assert.ok(await page.$eval("#ended", (e) => !e.hidden), "no way to start again is offered");
  // The desktop's pointer is gone with it: the page's ordinary cursor over the picture.
  assert.equal((await web.readCursor(page)).style, "auto");
});

test("a script replayed in the page, chosen or named by a link, ends on the runner's screen", async () => {
  const tour = fs.readFileSync(path.join(web.root, "examples", "tour.txt"), "latin1");
  // The tour without its shut-down and captures, so the desktop stays up.
  const lines = tour.split("\n").filter((l) => !/^\s*(snap|state)\b/i.test(l) && !/^\s*key\s+esc\b/i.test(l));
  const script = lines.join("\n") + "\nmove 600 40\nidle 5\n";
  const runner = web.runRunner(script);
  assert.equal(runner.state.end, "script");

  const folder = fs.mkdtempSync(path.join(os.tmpdir(), "egadesk-upload-"));
  fs.writeFileSync(path.join(folder, "tour-kept.txt"), script);
  const page = await freshPage();
  const [chooser] = await Promise.all([page.waitForFileChooser(), page.click("#add")]);
  await chooser.accept([path.join(folder, "tour-kept.txt")]);
  await page.waitForSelector("#stage[data-replay=done]");
  await web.settle(page);
  await web.handToPointer(page, runner.state.mouse);
  await assertSameScreen(page, runner, "after the replay chosen in the page");

  // The person goes on from there: Esc ends the desktop.
  await page.keyboard.press("Escape");
  await web.settle(page, "ended");

  // A link that names a script plays it the same way.
  const linked = await (await shared.browser.createBrowserContext()).newPage();
  await linked.setViewport({ width: 1280, height: 1000, deviceScaleFactor: 1 });
  await web.trackMouse(linked);
  shared.server.extra.set("/scripts/tour.txt", script);
  await linked.goto(shared.server.url + "?script=scripts/tour.txt");
  await linked.waitForSelector("#stage[data-replay=done]");
  await web.settle(linked);
  await web.handToPointer(linked, runner.state.mouse);
  await assertSameScreen(linked, runner, "after the replay named by the link");

  // A script the runner refuses is refused here too, and the desktop goes on.
  fs.writeFileSync(path.join(folder, "bad.txt"), "move 1 2\njump 3\n");
  const [again] = await Promise.all([page.waitForFileChooser(), page.click("#add")]);
  await again.accept([path.join(folder, "bad.txt")]);
  await page.waitForFunction(() => document.getElementById("status").textContent.includes("script line 2"));
  assert.equal(await page.$eval("#stage", (s) => s.dataset.state), "ended");
  fs.rmSync(folder, { recursive: true, force: true });
});

test("the desktop's keys are kept from the browser, the browser's own are not", async () => {
  const page = await freshPage();
  await page.evaluate(() => {
    window.seenKeys = [];
    window.addEventListener("keydown", (e) => window.seenKeys.push([e.key, e.defaultPrevented]));
  });
  // Tab is the page's: it takes the focus on from the desktop, so it comes last.
  const presses = [["Backspace"], ["Escape"], ["ArrowLeft"], ["a"], ["F11"], ["Control", "c"], ["Tab"]];
  for (const keys of presses) {
    for (const k of keys) await page.keyboard.down(k);
    for (const k of [...keys].reverse()) await page.keyboard.up(k);
  }
  const seen = Object.fromEntries(await page.evaluate(() => window.seenKeys));
  assert.deepEqual(seen, { Backspace: true, Escape: true, Tab: false, ArrowLeft: true, a: true, F11: false,
                           Control: false, c: false });
  // Esc reached the desktop: with no field being edited it shuts down.
  await web.settle(page, "ended");
});

test("a session recorded in the page replays in the runner to the page's screen", async () => {
  const page = await freshPage();
  await page.click("#record");
  await page.waitForSelector("#stage[data-recording=on]");
  await web.settle(page);
  await play(page, [
    act.drag(100, 157, 160, 200),      // window 4 by its title bar
    act.click(120, 225),               // into its text field 1, now 60 right and 43 down
    act.type("XY"),
    act.key("Enter"),
    ...menu(500, 300, 1),              // Refresh...
    act.move(620, 10),
  ]);
  const shown = await web.readShown(page);
  await page.click("#record");
  await page.waitForSelector("#stage[data-recording=off]");
  const recording = await page.evaluate(() => new TextDecoder("latin1").decode(
    Module.FS.readFile("/tmp/egadesk-recording.txt")));
  const runner = web.runRunner(recording);
  assert.equal(runner.state.end, "script");
  assert.equal(runner.state.textFields[0].text, "Textfield 1XY", "the recording did not type into the field");
  assert.equal(web.differences(shown, web.withPointer(runner.screen, runner.state.mouse)), "");
});

const pageWithDownloads = () => web.pageWithDownloads(shared);

test("Screenshot downloads the screen as the runner's palette PNG", async () => {
  const { page, downloads, downloaded } = await pageWithDownloads();
  await page.click("#screenshot");
  const bytes = await downloaded(".png");
  const png = web.decodePalettePng(bytes);
  const runner = web.runRunner("");
  assert.equal(png.width, 640);
  assert.equal(png.height, 350);
  assert.equal(web.differences(Int8Array.from(png.pixels), Int8Array.from(runner.screen)), "");
  // Compressed as the runner's is: the same screen stored uncompressed
  // takes over 220 KB.
  assert.ok(bytes.length <= 2 * runner.png.length,
            `the page's PNG has ${bytes.length} bytes, the runner's ${runner.png.length}`);
  fs.rmSync(downloads, { recursive: true, force: true });
});

test("Save video downloads a WebM video of the picture and leaves the desktop as it was", async () => {
  const { page, downloads, downloaded } = await pageWithDownloads();
  // The page's recorder, so the test can tell when it has encoded the picture.
  await page.evaluate(() => {
    const Recorder = window.MediaRecorder;
    window.MediaRecorder = class extends Recorder {
      constructor(...args) {
        super(...args);
        window.videoRecorder = this;
        this.pieces = [];
        this.addEventListener("dataavailable", (event) => this.pieces.push(event.data));
      }
    };
  });
  await page.click("#video");
  await page.waitForSelector("#stage[data-video=on]");
  const started = Date.now();  // the recorder started before the page said so
  // Something to see: window 1's checkbox ticked with a click held as a person holds it.
  const actions = [act.click(67, 80)];
  await play(page, actions);
  // The video records the canvas, which holds the pointer meanwhile.
  const runner = web.runRunner(script(actions));
  assert.equal((await web.readCursor(page)).style, "none", "a cursor shows over the picture being recorded");
  assert.equal(web.differences(await web.readScreen(page), web.withPointer(runner.screen, runner.state.mouse)), "",
               "the picture being recorded");
  // The browser encodes the picture on a thread of its own, which a busy
  // machine holds back: a video stopped before the first frame is encoded
  // is empty. So the recorder is asked for what it holds until that has
  // the video track.
  await page.waitForFunction(async () => {
    const recorder = window.videoRecorder;
    const piece = new Promise((resolve) => recorder.addEventListener("dataavailable", resolve, { once: true }));
    recorder.requestData();
    await piece;
    return /V_VP[89]/.test(await new Blob(recorder.pieces).text());
  }, { polling: 200, timeout: 30000 });
  // The video's length, which its duration is then held against.
  await hold(Math.max(0, 1500 - (Date.now() - started)));
  await page.click("#video");
  const bytes = await downloaded(".webm");
  assert.deepEqual([...bytes.subarray(0, 4)], [0x1a, 0x45, 0xdf, 0xa3], "not a WebM (Matroska) file");
  assert.ok(/V_VP[89]/.test(bytes.toString("latin1")), "the WebM holds no VP8 or VP9 video track");
  // A player knows how long it is (it ran at least the 1.5 s made above,
  // however few frames a still picture gave) and can seek into it.
  const played = await page.evaluate(async (base64) => {
    const video = document.createElement("video");
    video.muted = true;
    video.src = URL.createObjectURL(new Blob([Uint8Array.from(atob(base64), (c) => c.charCodeAt(0))],
                                             { type: "video/webm" }));
    await new Promise((resolve, reject) => {
      video.onloadedmetadata = resolve;
      video.onerror = () => reject(new Error("the video does not load: " + video.error?.message));
    });
    const duration = video.duration;
    if (!Number.isFinite(duration)) return { duration: String(duration) };
    const seeked = new Promise((resolve) => { video.onseeked = resolve; });
    video.currentTime = duration / 2;
    await seeked;
    return { duration, at: video.currentTime };
  }, bytes.toString("base64"));
  assert.ok(Number.isFinite(played.duration) && played.duration >= 1.5 && played.duration < 30,
            `the video's duration: ${played.duration}`);
  assert.ok(Math.abs(played.at - played.duration / 2) < 0.5, `seeking to the middle ended at ${played.at} s`);
  assert.equal(await page.$eval("#stage", (s) => s.dataset.video), "off");
  await web.handToPointer(page, runner.state.mouse);
  await assertSameScreen(page, runner, "the desktop did not go on while the video was made");
  fs.rmSync(downloads, { recursive: true, force: true });
});

// Stopped before the browser has encoded a picture, the recorder hands
// over nothing (here it is made to): the page says so and saves no empty
// file. The screenshot taken after it is the first download.
test("Save video stopped before anything was encoded says so and saves no empty file", async () => {
  const { page, downloads, downloaded, begun } = await pageWithDownloads();
  await page.evaluate(() => {
    const Recorder = window.MediaRecorder;
    window.MediaRecorder = class extends Recorder {
      constructor(...args) {
        super(...args);
        this.addEventListener("dataavailable", (event) => event.stopImmediatePropagation());
      }
    };
  });
  await page.click("#video");
  await page.waitForSelector("#stage[data-video=on]");
  await page.click("#video");
  await page.waitForSelector("#stage[data-video=off]");
  assert.deepEqual(await page.$eval("#status", (s) => [s.textContent, s.className]),
                   ["The video is empty: the browser had encoded no picture yet. Record a moment longer.", "error"]);
  await page.click("#screenshot");
  await downloaded(".png");
  assert.deepEqual(begun().filter((name) => !name.endsWith(".png")), [], "a file was saved for the empty video");
  fs.rmSync(downloads, { recursive: true, force: true });
});

test("the picture is presented at most once per display frame however fast keys come", async () => {
  const page = await freshPage();
  const focus = act.click(60, 181);  // text field 1 of window 4
  await play(page, [focus]);
  // Each present notes how many display frames had begun by then: two
  // alike were presents within one frame (a present comes at a frame's
  // start, or at once between frames when that frame has had none).
  await page.evaluate(() => {
    window.counted = { frames: 0, presents: [] };
    const show = Module.egadeskShow;
    Module.egadeskShow = (...rows) => { window.counted.presents.push(window.counted.frames); show(...rows); };
    const frame = () => { ++window.counted.frames; requestAnimationFrame(frame); };
    requestAnimationFrame(frame);
  });
  // The keys go out together: each one redraws the field, far more often
  // than frames pass.
  const client = await page.createCDPSession();
  const keys = [];
  const key = (k) => ["keyDown", "keyUp"].map((type) => client.send("Input.dispatchKeyEvent", k(type)));
  for (let i = 0; i < 11; ++i)
    keys.push(...key((type) => ({ type, key: "Backspace", code: "Backspace", windowsVirtualKeyCode: 8 })));
  for (let i = 0; i < 14; ++i)
    keys.push(...key((type) => ({ type, key: "x", code: "KeyX", windowsVirtualKeyCode: 88, text: type === "keyDown" ? "x" : undefined })));
  await Promise.all(keys);
  await web.settle(page);
  const { presents } = await page.evaluate(() => window.counted);
  assert.ok(presents.length >= 1, "the typing was never presented");
  assert.ok(presents.every((frame, i) => i === 0 || frame > presents[i - 1]),
            `presents by the display frames begun before each: ${presents}`);
  const runner = web.runRunner(focus.script + "key Backspace\n".repeat(11) + "type xxxxxxxxxxxxxx\nidle 2\n");
  assert.equal(runner.state.textFields[0].text, "xxxxxxxxxxxxxx");
  await assertSameScreen(page, runner, "after the keys");
});

// The steps of a script without waits: each move, press, release and key,
// and each character typed.
function steps(scriptText) {
  return scriptText.split("\n").reduce((n, line) => {
    const [word, ...rest] = line.trim().split(" ");
    if (["move", "press", "release", "key"].includes(word)) return n + 1;
    return word === "type" ? n + rest.join(" ").length : n;
  }, 0);
}

test("the tour named by the link plays step by step, snaps what the runner snaps, and ends saying it shut down", async () => {
  const tour = fs.readFileSync(path.join(web.root, "examples", "tour.txt"), "latin1");
  assert.ok(!/^\s*wait\b/m.test(tour), "the tour has wait entries: its pace is theirs");
  const snaps = ["tour-password.png", "tour-checkbox.png"];
  const runner = web.runRunner(tour, {}, snaps);
  assert.equal(runner.state.end, "shutdown");
  const page = await (await shared.browser.createBrowserContext()).newPage();
  await page.setViewport({ width: 1280, height: 1000, deviceScaleFactor: 1 });
  await page.goto(shared.server.url + "?script=tour.txt");
  await page.waitForSelector("#stage[data-replay=playing]");
  const started = Date.now();
  assert.match(await page.$eval("#status", (s) => s.textContent), /^Replaying tour\.txt, a step every 200 ms/);
  await page.waitForSelector("#stage[data-replay=done]", { timeout: 60000 });
  const took = Date.now() - started;
  assert.ok(took >= (steps(tour) - 1) * 200, `${steps(tour)} steps played in ${took} ms`);
  await web.settle(page, "ended");
  const status = await page.$eval("#status", (s) => s.textContent);
  assert.match(status, /shut-down/);
  assert.doesNotMatch(status, /yours/);
  for (const name of snaps) {
    const bytes = await page.evaluate((file) => Array.from(Module.FS.readFile(file)), "/desk/" + name);
    const written = web.decodePalettePng(Buffer.from(bytes)).pixels;
    assert.equal(web.differences(Int8Array.from(written), Int8Array.from(runner.snaps[name])), "", name);
  }
});

// ---- the desktop's pointer as the canvas's cursor --------------------------

// The usual page, 1.5 device pixels a CSS pixel, and a small wide window
// whose picture leaves bars left and right; then the window resized.
test("the canvas's cursor is the desktop's arrow at the picture's size, its hot spot at the tip", async () => {
  const cases = [
    { scale: 1, viewport: { width: 1280, height: 1000 } },
    { scale: 1.5, viewport: { width: 1280, height: 1000 } },
    { scale: 1, viewport: { width: 900, height: 420 } },
  ];
  let page;
  const sizes = [];
  for (const { scale, viewport } of cases) {
    page = await web.openPage(await shared.browser.createBrowserContext(), shared.server.url, scale, viewport);
    await play(page, [act.move(300, 100)]);
    const cursor = await web.readCursor(page);
    const what = `${viewport.width} x ${viewport.height} at ${scale}`;
    assert.equal(web.cursorDifference(cursor), "", what);
    sizes.push([cursor.width, cursor.height]);
    await assertSameScreen(page, web.runRunner(act.move(300, 100).script), what);
  }
  assert.deepEqual(sizes[1], sizes[0], "the same CSS size at 1.5 device pixels a CSS pixel made another cursor");
  assert.notDeepEqual(sizes[2], sizes[0], "the small picture kept the large one's cursor");
  // Beside the picture (the bar left of it in a wide, low window) the page's ordinary cursor.
  const bar = await page.evaluate(() => {
    const s = document.getElementById("stage").getBoundingClientRect();
    const c = document.getElementById("screen").getBoundingClientRect();
    const beside = document.elementFromPoint((s.left + c.left) / 2, (c.top + c.bottom) / 2);
    return { beside: beside.closest("#stage") !== null && beside.id !== "screen", cursor: getComputedStyle(beside).cursor };
  });
  assert.deepEqual(bar, { beside: true, cursor: "auto" });

  // A larger picture makes the cursor again at the new size.
  const before = await page.$eval("#screen", (c) => c.getBoundingClientRect().width);
  await page.setViewport({ width: 1000, height: 900, deviceScaleFactor: 1 });
  await page.waitForFunction((w) => document.getElementById("screen").getBoundingClientRect().width !== w, {}, before);
  await web.settle(page);
  const resized = await web.readCursor(page);
  assert.equal(web.cursorDifference(resized), "", "after the resize");
  assert.notDeepEqual([resized.width, resized.height], sizes[2], "the cursor was not made again");
});

// A picture 3300 CSS pixels tall would need an arrow 132 pixels tall, more
// than Chromium takes for a cursor (128): the picture carries the pointer.
test("where the cursor would be larger than the browser takes, the picture carries the pointer", async () => {
  const page = await web.openPage(await shared.browser.createBrowserContext(), shared.server.url, 0.5, { width: 4400, height: 3400 });
  await play(page, [act.move(300, 100)]);
  assert.equal((await web.readCursor(page)).style, "none");
  const runner = web.runRunner(act.move(300, 100).script);
  assert.equal(web.differences(await web.readScreen(page), web.withPointer(runner.screen, runner.state.mouse)), "");
});

test("the cursor is none while the driver hides the pointer for a drag's outline, and comes back after", async () => {
  const page = await freshPage();
  const from = await web.pagePoint(page, 250, 107), to = await web.pagePoint(page, 300, 60);
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  await hold(clickMs);
  await page.mouse.move(to.x, to.y, { steps: 4 });
  await web.settle(page);
  const held = web.runRunner("move 250 107\npress left\nidle 2\nmove 300 60\nidle 2\n");
  assert.ok(!held.state.mouse.visible, "the runner shows the pointer during the drag");
  assert.equal((await web.readCursor(page)).style, "none", "the cursor shows over the outline");
  await assertSameScreen(page, held, "the outline during the drag");

  await page.mouse.up();
  await web.settle(page);
  const dropped = web.runRunner("move 250 107\npress left\nidle 2\nmove 300 60\nidle 2\nrelease left\nidle 2\n");
  assert.ok(dropped.state.mouse.visible, "the runner hides the pointer after the drop");
  assert.equal(web.cursorDifference(await web.readCursor(page)), "", "after the drop");
  await assertSameScreen(page, dropped, "after the drop");
});

// Moves of the mouse are the desktop's to answer: over the resting desktop
// they draw nothing and leave the page as it is; over the open menu,
// which draws its items again at every turn, only a change of the item
// under the pointer is presented.
test("moving the mouse presents only what the desktop draws: nothing at rest, the menu's highlight when it changes", async () => {
  const page = await freshPage();
  await play(page, [act.move(300, 200)]);
  await page.evaluate(() => {
    const show = Module.egadeskShow;
    Module.egadeskShow = (...rows) => { ++window.counted.presents; show(...rows); };
    new MutationObserver((records) => window.counted.changes.push(
      ...records.map((r) => `${r.target.id || r.target.nodeName} ${r.attributeName || r.type}`)))
      .observe(document.documentElement, { attributes: true, childList: true, characterData: true, subtree: true });
  });
  const count = () => page.evaluate(() => { window.counted = { presents: 0, changes: [] }; });
  const counted = () => page.evaluate(() => window.counted);
  const moveThrough = async (points) => {
    for (const [x, y] of points) {
      const p = await web.pagePoint(page, x, y);
      await page.mouse.move(p.x, p.y);
      await hold(20);
    }
    await web.settle(page);
  };

  // The service worker keeping the page's files marks the stage once it
  // has: that is no change a move made.
  await page.waitForSelector("#stage[data-kept='1']");
  await count();
  await moveThrough(Array.from({ length: 20 }, (_, i) => [300 + 12 * i, 200 - 6 * i]));
  assert.deepEqual(await counted(), { presents: 0, changes: [] }, "moving over the resting desktop");

  // The menu opens at (500, 200); its first item is under the pointer on rows 203 to 209.
  await play(page, [act.click(500, 200, "right"), act.move(505, 208)]);
  await count();
  await moveThrough([[510, 205], [520, 207], [530, 209], [515, 206]]);
  assert.equal((await counted()).presents, 0, "moving within the highlighted item");
  await moveThrough([[515, 216]]);
  assert.ok((await counted()).presents >= 1, "the second item's highlight was not presented");
  await assertSameScreen(page, web.runRunner(script([act.click(500, 200, "right"), act.move(515, 216)])),
                         "the second item highlighted");
});

// The canvas after many presents of the parts that changed (a window
// dragged with its outline, the menu's items lit in turn, typing) holds
// what it holds drawn whole (the stage made smaller and back, which places
// the canvas anew), at canvas sizes that shrink and grow the whole-factor
// copy and at several device pixel ratios.
test("presents of the changed parts add up to the canvas drawn whole, at every size and pixel ratio", async () => {
  const cases = [[1280, 1000, 1], [1000, 700, 1.5], [700, 1000, 2], [1920, 1080, 1], [900, 640, 1]];
  for (const [width, height, ratio] of cases) {
    const context = await shared.browser.createBrowserContext();
    const page = await web.openPage(context, shared.server.url, ratio, { width, height });
    await play(page, [act.drag(60, 55, 200, 150), act.click(500, 200, "right"), act.move(505, 208),
                      act.move(515, 216), act.move(515, 224), act.click(300, 20), act.click(60, 181),
                      act.type("HELLO"), act.key("Backspace"), act.move(400, 300)]);
    const keep = () => page.evaluate(() => {
      const c = document.getElementById("screen");
      window.partsShown = { w: c.width, h: c.height, data: c.getContext("2d").getImageData(0, 0, c.width, c.height).data };
    });
    const differing = () => page.evaluate(() => {
      const c = document.getElementById("screen"), before = window.partsShown;
      if (c.width !== before.w || c.height !== before.h) return `size ${c.width} x ${c.height}, not ${before.w} x ${before.h}`;
      const now = c.getContext("2d").getImageData(0, 0, c.width, c.height).data;
      let wrong = 0;
      for (let i = 0; i < now.length; ++i) wrong += now[i] !== before.data[i];
      return wrong;
    });
    await keep();
    const canvasIs = (same) => page.waitForFunction((same) => {
      const c = document.getElementById("screen");
      return (c.width === window.partsShown.w && c.height === window.partsShown.h) === same;
    }, { timeout: 10000 }, same);
    await page.setViewport({ width: width - 50, height: height - 50, deviceScaleFactor: ratio });
    await canvasIs(false);
    await page.setViewport({ width, height, deviceScaleFactor: ratio });
    await canvasIs(true);
    await web.settle(page);
    assert.equal(await differing(), 0, `${width} x ${height} at ${ratio}`);
    await context.close();
  }
});

// The page reads where the stage begins only when something may have moved
// it; a status line grown by a file choice moves it down.
test("moves land where the pointer is after the status line has grown and moved the picture", async () => {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), "egadesk-upload-"));
  const names = ["one.doc", "two.doc", "three.doc"];
  for (const name of names) fs.writeFileSync(path.join(folder, name), "x");
  const page = await freshPage();
  await play(page, [act.click(500, 200, "right"), act.move(505, 206)]);
  const before = await page.$eval("#stage", (s) => s.getBoundingClientRect().top);
  assert.equal((await choose(page, folder, names)).lines.length, names.length);
  assert.ok(await page.$eval("#stage", (s) => s.getBoundingClientRect().top) > before, "the picture did not move");
  await play(page, [act.move(515, 216)]);
  await assertSameScreen(page, web.runRunner(script([act.click(500, 200, "right"), act.move(515, 216)])),
                         "the menu's second item under the pointer");
  fs.rmSync(folder, { recursive: true, force: true });
});

test("a replay paints the pointer into the picture with no cursor over it, and hands the cursor back", async () => {
  // The wait holds the replay at the first move for four seconds.
  const script = "move 300 200\nidle 2\nwait 4000\nmove 310 150\nidle 2\n";
  const during = web.runRunner("move 300 200\nidle 2\n"), end = web.runRunner(script);
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), "egadesk-upload-"));
  fs.writeFileSync(path.join(folder, "paced.txt"), script);
  const page = await freshPage();
  const [chooser] = await Promise.all([page.waitForFileChooser(), page.click("#add")]);
  await chooser.accept([path.join(folder, "paced.txt")]);
  await page.waitForSelector("#stage[data-replay=playing]");
  // Until the first move is drawn, which a busy machine may take a while
  // to do; the wait then holds the replay there.
  const replaying = () => page.$eval("#stage", (s) => s.dataset.replay);
  const shown = web.withPointer(during.screen, during.state.mouse);
  let difference = web.differences(await web.readScreen(page), shown);
  for (const deadline = Date.now() + 20000; difference && await replaying() === "playing" && Date.now() < deadline;) {
    await hold(50);
    difference = web.differences(await web.readScreen(page), shown);
  }
  assert.equal(await replaying(), "playing", "the replay did not wait");
  assert.equal((await web.readCursor(page)).style, "none", "a cursor shows during the replay");
  assert.equal(difference, "", "the picture during the replay");

  await page.waitForSelector("#stage[data-replay=done]");
  await web.settle(page);
  assert.equal(web.differences(await web.readScreen(page), Int8Array.from(end.screen)), "",
               "the picture still holds the pointer after the replay");
  await web.handToPointer(page, end.state.mouse);
  await assertSameScreen(page, end, "after the replay");
  fs.rmSync(folder, { recursive: true, force: true });
});

test("a second mouse button pressed while one is held reaches the desktop", async () => {
  // Pointer Events tell of the second button as a move: here the right
  // button opens the menu while the left is still down.
  const page = await freshPage();
  const p = await web.pagePoint(page, 450, 60);
  await page.mouse.move(p.x, p.y);
  await page.mouse.down({ button: "left" });
  await hold(clickMs);
  await page.mouse.down({ button: "right" });
  await hold(clickMs);
  await web.settle(page);
  const runner = web.runRunner("move 450 60\npress left\nidle 2\npress right\nidle 2\n");
  assert.equal(runner.state.globals.rightDown, -1);
  await assertSameScreen(page, runner, "the menu open with both buttons down");
  await page.mouse.up({ button: "right" });
  await page.mouse.up({ button: "left" });
  await web.settle(page);
  await assertSameScreen(page, web.runRunner("move 450 60\npress left\nidle 2\npress right\nidle 2\nrelease right\n" +
                                              "idle 2\nrelease left\nidle 2\n"), "the menu closed by the left button");
});
