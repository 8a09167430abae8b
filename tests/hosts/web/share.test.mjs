// A session recorded in the page and shared as a link: the link replays it
// in another browser to the runner's screen for the same script, with the
// files the session read and in a folder of its own; a broken link, one
// that is not a script or one whose files differ from what it needs says
// so and the desktop starts.
import assert from "node:assert/strict";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import zlib from "node:zlib";
import { test } from "node:test";
import * as web from "./support.mjs";

const shared = web.servedBrowser();

const hold = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const linkLimit = 8192;

async function freshPage() {
  return web.openPage(await shared.browser.createBrowserContext(), shared.server.url);
}

const click = web.click;

async function startRecording(page) {
  await page.click("#record");
  await page.waitForSelector("#stage[data-recording=on]");
  await web.settle(page);
}

const packed = (text) => zlib.deflateSync(Buffer.from(text, "latin1")).toString("base64url");
const unpacked = (link) => zlib.inflateSync(Buffer.from(link.slice(link.indexOf("#script=") + "#script=".length),
                                                        "base64url")).toString("latin1");
// The recording as a link carries it: its first line, the line that has
// the page play it in a folder of its own, the entries naming the files it
// read, then the rest, entry for entry.
const ownFolderLine = "# egadesk page: plays in a folder of its own, the page's examples with the files the session carries";
function splitShared(shared) {
  const lines = shared.split("\n");
  const own = lines[1] === ownFolderLine ? 1 : 0;
  const files = lines.slice(1 + own).filter((line) => /^(file|needs) /.test(line));
  return { own: !!own, files, recording: [lines[0], ...lines.slice(1 + own + files.length)].join("\n") };
}
const recording = (page) => page.evaluate(() => new TextDecoder("latin1").decode(
  Module.FS.readFile("/tmp/egadesk-recording.txt")));

test("a session shared as a link replays in a fresh browser to the runner's screen, and the desktop is handed over", async () => {
  const page = await freshPage();
  await startRecording(page);
  await web.drag(page, 100, 157, 180, 120);  // window 4 by its title bar
  await click(page, 140, 144);                // its text field 1, now 80 right and 37 up
  await page.keyboard.type("LINK", { delay: 20 });
  await page.keyboard.press("Enter");
  await click(page, 500, 300, "right");       // the menu...
  await click(page, 510, 306);                // ...Refresh
  const script = await recording(page);
  await page.click("#share");                 // the session so far as a link; the recording goes on
  const link = await page.waitForSelector("#status a#shared").then((a) => a.evaluate((e) => e.href));
  assert.ok(link.startsWith(shared.server.url + "#script="), link);
  assert.ok(link.length <= linkLimit, `${link.length} characters`);
  assert.equal(await page.$eval("#stage", (s) => s.dataset.recording), "on", "Share ended the recording");
  // The desktop read only the examples' KAV.CFG: named by its fingerprint.
  const carried = splitShared(unpacked(link));
  assert.equal(carried.recording, script, "the link holds another session than the recording so far");
  assert.deepEqual(carried.files.map((line) => line.replace(/[0-9a-f]{16}$/, "F")), ["needs KAV.CFG F"]);
  await click(page, 64, 77);                  // still recorded after the Share
  await page.click("#record");
  await page.waitForSelector("#stage[data-recording=off]");
  assert.ok((await recording(page)).startsWith(script), "the recording lost what came before the Share");
  assert.notEqual(await recording(page), script, "the recording stopped at the Share");

  const runner = web.runRunner(unpacked(link));
  assert.equal(runner.state.textFields[0].text, "Textfield 1LINK", "the recording did not type into the field");
  const other = await (await shared.browser.createBrowserContext()).newPage();
  await other.setViewport({ width: 1280, height: 1000, deviceScaleFactor: 1 });
  await other.goto(link);
  await other.waitForSelector("#stage[data-replay=done]", { timeout: 30000 });
  await web.settle(other);
  assert.equal(web.differences(await web.readShown(other, await web.handToPointer(other, runner.state.mouse)),
                              web.withPointer(runner.screen, runner.state.mouse)), "",
               "after the link's replay");
  assert.match(await other.$eval("#status", (s) => s.textContent), /desktop is yours/);
  // Handed over: Esc, with no field being edited, shuts the desktop down.
  await other.keyboard.press("Escape");
  await web.settle(other, "ended");

  // Another link opened in the same page, which does not load anew, plays too.
  const tick = "move 64 77\npress left\nidle 2\nrelease left\nidle 2\n";
  await other.evaluate((fragment) => {
    delete document.getElementById("stage").dataset.replay;  // the first link's "done"
    window.statusSeen = [];
    new MutationObserver(() => window.statusSeen.push(document.getElementById("status").textContent))
      .observe(document.getElementById("status"), { childList: true, characterData: true, subtree: true });
    location.hash = fragment;
  }, "#script=" + packed(tick));
  await other.waitForSelector("#stage[data-replay=done]");
  await web.settle(other);
  const seen = await other.evaluate(() => window.statusSeen);
  assert.ok(seen.some((text) => /^Replaying the link's session, .+…$/.test(text)), seen.join(" | "));
  const ticked = web.runRunner(tick);
  assert.equal(ticked.state.checkboxes[0].checked, 1);
  assert.equal(web.differences(await web.readShown(other, await web.handToPointer(other, ticked.state.mouse)),
                              web.withPointer(ticked.screen, ticked.state.mouse)), "",
               "after the second link");
});

// The desktop's Load through its menu, as a person clicks it: the menu's
// second item, the dialog's field, the name, Enter, then a click that ends
// on the desktop.
async function load(page, name) {
  await click(page, 500, 200, "right");
  await click(page, 510, 214);
  await click(page, 120, 111);
  await page.keyboard.type(name, { delay: 20 });
  await page.keyboard.press("Enter");
  await web.settle(page);
  await click(page, 600, 20);
}

// Chooses files through the page's real chooser; waits until the folder
// holding them is in the browser.
async function addFiles(page, files) {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), "egadesk-share-"));
  try {
    for (const [name, text] of Object.entries(files)) fs.writeFileSync(path.join(folder, name), text, "latin1");
    await page.evaluate(() => { document.getElementById("stage").dataset.saved = "0"; });
    const [chooser] = await Promise.all([page.waitForFileChooser(), page.click("#add")]);
    await chooser.accept(Object.keys(files).map((name) => path.join(folder, name)));
    await page.waitForFunction(() => document.getElementById("stage").dataset.saved === "1");
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
}

const folderFile = (page, name) => page.evaluate((n) => {
  const at = "/desk/" + n;
  return Module.FS.analyzePath(at).exists ? new TextDecoder("latin1").decode(Module.FS.readFile(at)) : null;
}, name);

test("a link carries the program and KAV.CFG the session read and plays them in a folder of its own: the recipient's files are neither used nor changed", async () => {
  const mine = "CREATEWINDOW 300 200 150 60 Mine\r\n", configuration = "4\r\n8\r\n2\r\n";
  const theirHello = "CREATEWINDOW 40 40 200 100 Theirs\r\n";
  const sender = await freshPage();
  await addFiles(sender, { "mine.zep": mine, "KAV.CFG": configuration });
  await startRecording(sender);
  await load(sender, "MINE");
  await load(sender, "HELLO");   // an example as it came: named by its fingerprint only
  await load(sender, "NOSUCH");  // looked for and not found
  await sender.click("#share");
  const link = await sender.waitForSelector("#status a#shared").then((a) => a.evaluate((e) => e.href));
  const carried = splitShared(unpacked(link));
  assert.equal(carried.recording, await recording(sender), "the link holds another session than the recording");
  assert.ok(carried.own, "the link does not say it plays in a folder of its own");
  assert.deepEqual(carried.files.map((line) => line.replace(/ [0-9a-f]{16}$/, " F")),
                   ["file KAV.CFG " + Buffer.from(configuration, "latin1").toString("base64"),
                    "file MINE.ZEP " + Buffer.from(mine, "latin1").toString("base64"),
                    "needs HELLO.ZEP F", "file NOSUCH.ZEP -"]);

  // The runner, with the sender's files in its folder, and with the link
  // alone in a folder of the examples: the same desktop.
  const runner = web.runRunner(carried.recording, { "MINE.ZEP": mine, "KAV.CFG": configuration });
  assert.equal(runner.state.globals.desktopColour, 2, "the runner did not read the sender's KAV.CFG");
  assert.deepEqual(runner.state.windows.filter((w) => w.inUse === 1).slice(-3).map((w) => w.title),
                   ["Mine", "Hello", "NOT FOUND: NOSUCH.ZEP"]);
  assert.deepEqual(web.runRunner(unpacked(link)).state, runner.state, "the link in the runner");

  // The recipient, in a fresh profile, has changed HELLO.ZEP beforehand.
  const context = await shared.browser.createBrowserContext();
  const before = await web.openPage(context, shared.server.url);
  await addFiles(before, { "HELLO.ZEP": theirHello });
  await before.close();
  const recipient = await context.newPage();
  await recipient.setViewport({ width: 1280, height: 1000, deviceScaleFactor: 1 });
  await recipient.goto(link);
  await recipient.waitForSelector("#stage[data-replay=done]", { timeout: 30000 });
  await web.settle(recipient);
  const sameScreen = async (what) => assert.equal(
    web.differences(await web.readShown(recipient, await web.handToPointer(recipient, runner.state.mouse)),
                    web.withPointer(runner.screen, runner.state.mouse)), "", what);
  await sameScreen("after the link's replay");
  const status = await recipient.$eval("#status", (s) => s.textContent);
  assert.match(status, /desktop is yours from here\. It works in a folder of its own/);
  assert.doesNotMatch(status, /lacks|does not name/, "a link that names its files is said to lack some");
  assert.equal(await folderFile(recipient, "HELLO.ZEP"), theirHello, "the recipient's HELLO.ZEP changed");
  assert.equal(await folderFile(recipient, "MINE.ZEP"), null, "the link's program went into the recipient's folder");
  assert.equal(await folderFile(recipient, "KAV.CFG"),
               fs.readFileSync(path.join(web.root, "examples", "KAV.CFG"), "latin1"), "the recipient's KAV.CFG changed");

  // The link's desktop is kept as it is, its files with it: a reload
  // resumes the very screen, in the link's folder still.
  await web.keptSessionSaved(recipient);
  await recipient.goto(shared.server.url);
  await recipient.waitForSelector("#stage[data-resumed='1']", { timeout: 30000 });
  await web.settle(recipient);
  await sameScreen("after a reload");
  assert.equal(await recipient.evaluate(() => Module._web_own_folder()), 1, "the resumed desktop left the link's folder");
  // Start again returns to the recipient's own folder and files.
  await recipient.click("#restart");
  await web.settle(recipient);
  await load(recipient, "HELLO");
  const titles = await recipient.$$eval("#desk section.window", (nodes) => nodes.map((n) => n.getAttribute("aria-label")));
  assert.ok(titles.some((t) => t.toUpperCase() === "THEIRS"), `Start again did not return to the recipient's files: ${titles}`);
  assert.equal(await recipient.evaluate(() => Module._web_own_folder()), 0);
  assert.equal(await folderFile(recipient, "HELLO.ZEP"), theirHello);
});

test("a link that carries no files plays with the page's examples, not the recipient's files, and says what it read", async () => {
  // An older link: the Load of a program only the sender had.
  const context = await shared.browser.createBrowserContext();
  const before = await web.openPage(context, shared.server.url);
  await addFiles(before, { "MINE.ZEP": "CREATEWINDOW 300 200 150 60 The recipient's\r\n" });
  await before.close();
  const old = "move 500 200\npress right\nidle 2\nrelease right\nidle 2\nmove 510 214\npress left\nidle 2\n" +
              "release left\nidle 2\ntype MINE\nkey Enter\nidle 2\n";
  const page = await context.newPage();
  await page.setViewport({ width: 1280, height: 1000, deviceScaleFactor: 1 });
  await page.goto(shared.server.url + "#script=" + packed(old));
  await page.waitForSelector("#stage[data-replay=done]", { timeout: 30000 });
  await web.settle(page);
  const status = await page.$eval("#status", (s) => ({ text: s.textContent, error: s.classList.contains("error") }));
  assert.match(status.text, /carries none of the files its session read: it played with this page's KAV\.CFG, and looked for MINE\.ZEP, which this page lacks/);
  assert.ok(status.error, "a replay that may differ from the sender's is not shown as a warning");
  const runner = web.runRunner(old);
  assert.ok(runner.state.windows.some((w) => w.inUse === 1 && w.title === "NOT FOUND: MINE.ZEP"),
            "the runner found MINE.ZEP");
  const sameScreen = async (what) => assert.equal(
    web.differences(await web.readShown(page, await web.handToPointer(page, runner.state.mouse)),
                    web.withPointer(runner.screen, runner.state.mouse)), "", what);
  await sameScreen("the link's replay used the recipient's MINE.ZEP");
  // Its kept session names the examples' KAV.CFG it started with, so a
  // reload resumes it in the same folder, not with the recipient's files.
  await web.keptSessionSaved(page);
  await page.goto(shared.server.url);
  await page.waitForSelector("#stage[data-resumed='1']", { timeout: 30000 });
  await web.settle(page);
  await sameScreen("the resumed link's desktop");
});

test("Share without a recording says to record first; a recording too long for a link is saved as a file that carries its files", async () => {
  const downloads = fs.mkdtempSync(path.join(os.tmpdir(), "egadesk-downloads-"));
  try {
    const context = await shared.browser.createBrowserContext();
    const session = await shared.browser.target().createCDPSession();
    await session.send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: downloads,
                                                       browserContextId: context.id });
    const page = await web.openPage(context, shared.server.url);
    await page.click("#share");
    assert.match(await page.$eval("#status", (s) => s.textContent), /Record a session first/);

    // A pointer wandering at random, every move an entry of its own, on a
    // desktop of the sender's own colours.
    const configuration = "4\r\n8\r\n2\r\n";
    await addFiles(page, { "KAV.CFG": configuration });
    await startRecording(page);
    let seed = 1;
    const random = (n) => (seed = (seed * 1103515245 + 12345) % 2147483648) % n;
    for (let i = 0; i < 2000; ++i) await page.mouse.move(10 + random(1200), 40 + random(900));
    await page.click("#record");
    await page.waitForSelector("#stage[data-recording=off]");
    await page.click("#share");
    await page.waitForFunction(() => document.getElementById("status").textContent.includes("too long"));
    assert.ok(await page.$eval("#status", (s) => s.classList.contains("error")));
    const deadline = Date.now() + 10000;
    let saved = [];
    while ((saved = fs.readdirSync(downloads).filter((f) => f.endsWith(".txt"))).length < 2 && Date.now() < deadline)
      await hold(50);
    // One from Stop recording, one offered by Share: the same session, the
    // one Share offers with the files it read.
    assert.equal(saved.length, 2);
    const script = await recording(page);
    const files = saved.map((name) => splitShared(fs.readFileSync(path.join(downloads, name), "latin1")));
    assert.deepEqual(files.map((f) => f.recording), [script, script]);
    assert.deepEqual(files.map((f) => [f.own, f.files.length]).sort(), [[false, 0], [true, 1]],
                     "Share's file carries no files, or both do");
    assert.deepEqual(files.find((f) => f.files.length > 0).files,
                     ["file KAV.CFG " + Buffer.from(configuration).toString("base64")]);

  } finally {
    fs.rmSync(downloads, { recursive: true, force: true });
  }
});


test("a session whose files make its link too long is offered as a file that replays in a fresh browser as the runner plays it", async () => {
  // A program of a window, then lines of letters that do not pack.
  let seed = 7;
  const word = () => Array.from({ length: 40 }, () => "ABCDEFGHIJKLMNOPQRSTUVWXYZ"[(seed = (seed * 69069 + 1) % 4294967296) % 26]).join("");
  const big = "CREATEWINDOW 120 130 200 80 Big\r\n" + Array.from({ length: 300 }, () => word() + "\r\n").join("");
  const { page, downloaded } = await web.pageWithDownloads(shared);
  await addFiles(page, { "BIG.ZEP": big });
  await startRecording(page);
  await load(page, "BIG");
  await page.click("#share");
  await page.waitForFunction(() => document.getElementById("status").textContent.includes("too long"));
  const sent = downloaded(".txt");
  const text = (await sent).toString("latin1");
  assert.deepEqual(splitShared(text).files.map((line) => line.split(" ").slice(0, 2).join(" ")),
                   ["needs KAV.CFG", "file BIG.ZEP"]);
  const runner = web.runRunner(text);
  assert.ok(runner.state.windows.some((w) => w.inUse === 1 && w.title === "Big"), "the runner did not load BIG.ZEP");

  const other = await freshPage();
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), "egadesk-sent-"));
  try {
    fs.writeFileSync(path.join(folder, "session.txt"), text, "latin1");
    const [chooser] = await Promise.all([other.waitForFileChooser(), other.click("#add")]);
    await chooser.accept([path.join(folder, "session.txt")]);
  } finally {
    fs.rmSync(folder, { recursive: true, force: true });
  }
  await other.waitForSelector("#stage[data-replay=done]", { timeout: 60000 });
  await web.settle(other);
  assert.equal(web.differences(await web.readShown(other, await web.handToPointer(other, runner.state.mouse)),
                               web.withPointer(runner.screen, runner.state.mouse)), "", "the file's replay");
  assert.equal(await folderFile(other, "BIG.ZEP"), null, "the file's program went into the folder");
});

test("a broken link, or one that is not a script or writes files, says so and the desktop starts as usual", async () => {
  const cases = [
    { fragment: "#script=not*base64", says: "not base64url" },
    { fragment: "#script=" + Buffer.from("plain text, not deflated").toString("base64url"), says: "does not unpack" },
    { fragment: "#script=" + packed("move 10 10\njump 3\n").slice(0, 10), says: "does not unpack" },
    { fragment: "#script=" + packed("move 10 10\njump 3\n"), says: "script line 2: unknown entry 'jump'" },
    { fragment: "#script=" + packed("idle 2\nSNAP KAV.CFG\n"), says: "script line 2: a session from a link writes no files" },
    { fragment: "#script=" + packed("move 5 5\n+ key f1\n\tstate ../desk/HELLO.ZEP\n"), says: "script line 3" },
    // The examples of the page that made the link differ from this page's.
    { fragment: "#script=" + packed("# made elsewhere\nneeds hello.zep 0123456789abcdef\nmove 9 9\n"),
      says: "script line 2: the session read hello.zep, and the one in this page's examples differs from it" },
    { fragment: "#script=" + packed("needs MINE.ZEP 0123456789abcdef\n"),
      says: "script line 1: the session read MINE.ZEP, and this page's examples holds no MINE.ZEP" },
    { fragment: "#script=" + packed("file ../desk/HELLO.ZEP QQ==\n"), says: "script line 1: file names '../desk/HELLO.ZEP'" },
    { fragment: "#script=" + packed("file KAV.CFG QQ=\n"), says: "script line 1: file KAV.CFG gives its bytes in no base64" },
  ];
  const first = web.runRunner("");
  const config = fs.readFileSync(path.join(web.root, "examples", "KAV.CFG"), "latin1");
  for (const c of cases) {
    const page = await (await shared.browser.createBrowserContext()).newPage();
    await page.setViewport({ width: 1280, height: 1000, deviceScaleFactor: 1 });
    page.on("pageerror", (error) => { page.lastError = error; });
    await page.goto(shared.server.url + c.fragment);
    await page.waitForFunction(() => document.getElementById("status").classList.contains("error"), { timeout: 20000 });
    await web.settle(page);
    const status = await page.$eval("#status", (s) => s.textContent);
    assert.ok(status.includes(c.says), `${c.fragment}: "${status}"`);
    assert.equal(await page.$eval("#stage", (s) => s.dataset.replay), undefined, `${c.fragment} replayed`);
    assert.equal(web.differences(await web.readShown(page, await web.handToPointer(page, first.state.mouse)),
                                 web.withPointer(first.screen, first.state.mouse)), "",
                 `${c.fragment}: the first screen`);
    const kept = await page.evaluate(() => new TextDecoder("latin1").decode(Module.FS.readFile("/desk/KAV.CFG")));
    assert.equal(kept, config, `${c.fragment} changed KAV.CFG`);
    assert.equal(page.lastError, undefined);
  }
});
