// A session recorded in the page and shared as a link: the link replays it
// in another browser to the runner's screen for the same script; a broken
// link or one that is not a script says so and the desktop starts.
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
const recording = (page) => page.evaluate(() => new TextDecoder("latin1").decode(
  Module.FS.readFile("/tmp/egadesk-recording.txt")));

test("a session shared as a link replays in a fresh browser to the runner's screen, and the desktop is handed over", async () => {
  const page = await freshPage();
  await startRecording(page);
  const from = await web.pagePoint(page, 100, 157), to = await web.pagePoint(page, 180, 120);
  await page.mouse.move(from.x, from.y);      // window 4 by its title bar
  await page.mouse.down();
  await hold(80);
  await page.mouse.move(to.x, to.y, { steps: 8 });
  await hold(80);
  await page.mouse.up();
  await web.settle(page);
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
  const packedScript = link.slice(link.indexOf("#script=") + "#script=".length);
  assert.equal(zlib.inflateSync(Buffer.from(packedScript, "base64url")).toString("latin1"), script,
               "the link holds another session than the recording so far");
  await click(page, 64, 77);                  // still recorded after the Share
  await page.click("#record");
  await page.waitForSelector("#stage[data-recording=off]");
  assert.ok((await recording(page)).startsWith(script), "the recording lost what came before the Share");
  assert.notEqual(await recording(page), script, "the recording stopped at the Share");

  const runner = web.runRunner(script);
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

test("Share without a recording says to record first; a recording too long for a link is saved as a file", async () => {
  const downloads = fs.mkdtempSync(path.join(os.tmpdir(), "egadesk-downloads-"));
  try {
    const context = await shared.browser.createBrowserContext();
    const session = await shared.browser.target().createCDPSession();
    await session.send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: downloads,
                                                       browserContextId: context.id });
    const page = await web.openPage(context, shared.server.url);
    await page.click("#share");
    assert.match(await page.$eval("#status", (s) => s.textContent), /Record a session first/);

    // A pointer wandering at random, every move an entry of its own.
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
    // One from Stop recording, one offered by Share: the same script.
    assert.equal(saved.length, 2);
    const script = await recording(page);
    for (const name of saved) assert.equal(fs.readFileSync(path.join(downloads, name), "latin1"), script);
  } finally {
    fs.rmSync(downloads, { recursive: true, force: true });
  }
});


test("a broken link, or one that is not a script or writes files, says so and the desktop starts as usual", async () => {
  const cases = [
    { fragment: "#script=not*base64", says: "not base64url" },
    { fragment: "#script=" + Buffer.from("plain text, not deflated").toString("base64url"), says: "does not unpack" },
    { fragment: "#script=" + packed("move 10 10\njump 3\n").slice(0, 10), says: "does not unpack" },
    { fragment: "#script=" + packed("move 10 10\njump 3\n"), says: "script line 2: unknown entry 'jump'" },
    { fragment: "#script=" + packed("idle 2\nSNAP KAV.CFG\n"), says: "script line 2: a session from a link writes no files" },
    { fragment: "#script=" + packed("move 5 5\n+ key f1\n\tstate ../desk/HELLO.ZEP\n"), says: "script line 3" },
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
