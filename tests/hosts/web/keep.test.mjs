// The desktop kept across visits: a reload and a discarded tab bring back
// the very screen and tables the runner gives for the kept session; a kept
// session that cannot be played is set aside and the demo desktop starts;
// files changed between visits leave the resumed desktop as it was kept;
// named states restore to the runner's screens at the points they were saved.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { test } from "node:test";
import * as web from "./support.mjs";

const shared = web.servedBrowser();
const kept = "/desk/kept/egadesk-session.txt";

async function freshPage() {
  return web.openPage(await shared.browser.createBrowserContext(), shared.server.url);
}

const click = web.click;

const drag = web.drag;

const readText = (page, file) => page.evaluate((f) => new TextDecoder("latin1").decode(Module.FS.readFile(f)), file);

// The kept session as it last went to the browser, once the desktop rests
// and all of it has gone.
async function keptWhenSaved(page) {
  await web.keptSessionSaved(page);
  return readText(page, kept);
}

// The page's picture against the runner's screen for `script`, pointer and all.
async function showsRunnersScreen(page, script, what) {
  const runner = web.runRunner(script);
  assert.equal(web.differences(await web.readShown(page, await web.handToPointer(page, runner.state.mouse)),
                              web.withPointer(runner.screen, runner.state.mouse)), "", what);
  return runner.state;
}

function tables(state) {
  const { ticks, end, ...rest } = state;
  return rest;
}

async function resumed(page) {
  await page.waitForSelector("#stage[data-resumed]", { timeout: 30000 }).catch(async (e) => {
    throw new Error(e.message + await page.evaluate(() => JSON.stringify(document.getElementById("stage").dataset) +
      document.getElementById("status").textContent + Module.FS.readdir("/desk").join()));
  });
  assert.equal(await page.$eval("#stage", (s) => s.dataset.resumed), "1", await page.$eval("#status", (s) => s.textContent));
  await web.settle(page);
  assert.match(await page.$eval("#status", (s) => s.textContent), /back as you left it/);
}

test("a reload and a discarded tab bring back the desktop the runner gives for the kept session", async () => {
  let page = await freshPage();
  await drag(page, 100, 157, 180, 120);  // window 4 by its title bar
  await click(page, 64, 77);             // window 1's checkbox 1
  await click(page, 140, 144);           // window 4's text field 1, moved
  await page.keyboard.type("KEEP", { delay: 20 });
  await page.keyboard.press("Enter");
  await click(page, 560, 300, "right");  // the menu, Load, HELLO
  await click(page, 580, 314);
  await click(page, 120, 110);
  await page.keyboard.type("hello", { delay: 20 });
  await click(page, 135, 128);
  await click(page, 500, 300, "right");  // the menu, left open
  const first = await keptWhenSaved(page);
  assert.match(first, /^# egadesk state 1 /);
  const state = await showsRunnersScreen(page, first, "before the reload");
  assert.equal(state.textFields[0].text, "Textfield 1KEEP");
  assert.equal(state.checkboxes[0].checked, 1);
  assert.ok(state.programLineCount > 0, "HELLO.ZEP was not loaded: " + JSON.stringify(state.windows.map((w) => w.title)));

  await page.reload();
  await resumed(page);
  await showsRunnersScreen(page, first, "after the reload");
  const second = await keptWhenSaved(page);
  assert.deepEqual(tables(web.runRunner(second).state), tables(web.runRunner(first).state),
                   "the resumed desktop's tables differ");

  // A tab the browser froze and then discarded: its document is gone, and
  // it loads again in a tab of the same profile. (A frozen page reloaded in
  // place stays hidden in headless chromium, where no display frame comes.)
  const client = await page.createCDPSession();
  await client.send("Page.setWebLifecycleState", { state: "frozen" });
  const context = page.browserContext();
  await page.close();
  page = await context.newPage();
  await page.setViewport({ width: 1280, height: 1000, deviceScaleFactor: 1 });
  await web.trackMouse(page);
  await page.goto(shared.server.url);
  await resumed(page);
  await showsRunnersScreen(page, second, "after the discarded tab");

  // Live again: the menu goes, Esc shuts down; "Start again" gives the demo desktop.
  await click(page, 300, 330);
  await page.keyboard.press("Escape");
  await web.settle(page, "ended");
  await page.click("#again");
  await web.settle(page);
  await showsRunnersScreen(page, "", "after Start again");
});

test("files changed between visits do not change the desktop resumed: the kept session carries those it read", async () => {
  const page = await freshPage();
  await click(page, 560, 300, "right");  // the menu, Load, HELLO
  await click(page, 580, 314);
  await click(page, 120, 110);
  await page.keyboard.type("hello", { delay: 20 });
  await click(page, 135, 128);
  const first = await keptWhenSaved(page);
  const example = (name) => fs.readFileSync(path.join(web.root, "examples", name)).toString("base64");
  const carried = first.split("\n").filter((line) => line.startsWith("file "))
    .map((line) => line.replace(/^file (\S+)/, (_, name) => "file " + name.toUpperCase()));  // the name as typed
  assert.deepEqual(carried, ["file KAV.CFG " + example("KAV.CFG"), "file HELLO.ZEP " + example("HELLO.ZEP")]);

  // Between the visits the person changes both; the resumed desktop is the
  // kept one all the same, and a new start reads the new files.
  const changed = { "KAV.CFG": "4\r\n8\r\n2\r\n", "HELLO.ZEP": "CREATEWINDOW 40 40 200 100 Changed\r\n" };
  await page.evaluate((files) => new Promise((resolve, reject) => {
    for (const [name, text] of Object.entries(files)) Module.FS.writeFile("/desk/" + name, text);
    Module.FS.syncfs(false, (error) => (error ? reject(error) : resolve()));
  }), changed);
  await page.reload();
  await resumed(page);
  await showsRunnersScreen(page, first, "the resumed desktop");
  await page.click("#restart");
  await web.settle(page);
  await click(page, 560, 300, "right");
  await click(page, 580, 314);
  await click(page, 120, 110);
  await page.keyboard.type("hello", { delay: 20 });
  await click(page, 135, 128);
  const again = await keptWhenSaved(page);
  const runner = web.runRunner(again.split("\n").filter((line) => !line.startsWith("file ")).join("\n"), changed);
  assert.equal(runner.state.globals.desktopColour, 2);
  assert.ok(runner.state.windows.some((w) => w.inUse === 1 && w.title === "Changed"), "the runner did not load the new HELLO.ZEP");
  await showsRunnersScreen(page, again, "after Start again, with the new files");
  assert.deepEqual(tables(web.runRunner(again).state), tables(runner.state));
});

test("a kept session that cannot be played is set aside, said, and the demo desktop starts", async () => {
  const page = await freshPage();
  const damaged = "# egadesk state 1\nmove 10 10\njump 3\n";
  await page.evaluate((f, text) => new Promise((resolve, reject) => {
    Module.FS.writeFile(f, text);
    Module.FS.syncfs(false, (error) => (error ? reject(error) : resolve()));
  }), kept, damaged);
  await page.reload();
  await page.waitForSelector("#stage[data-state=running][data-idle='1']");
  await page.waitForFunction(() => /cannot be resumed/.test(document.getElementById("status").textContent));
  assert.match(await page.$eval("#status", (s) => s.textContent),
               /^The kept session cannot be resumed \(script line 3: unknown entry 'jump'\); it is set aside as kept\/egadesk-session-damaged\.txt, and the demo desktop starts\.$/);
  await showsRunnersScreen(page, "", "not the demo desktop");
  assert.equal(await readText(page, "/desk/kept/egadesk-session-damaged.txt"), damaged);
  // Set aside in the browser too: it is there after another reload.
  await keptWhenSaved(page);
  await page.reload();
  await resumed(page);
  assert.equal(await readText(page, "/desk/kept/egadesk-session-damaged.txt"), damaged);
});

test("states saved at three points restore to the runner's screens at those points", async () => {
  const page = await freshPage();
  await page.click("#states");
  const saved = [];
  const save = async (name) => {
    await web.settle(page);
    await page.$eval("#state-name", (field, n) => { field.value = n; }, name);
    await page.click("#save-state");
    await page.waitForFunction((n) => document.querySelector(`#states-list li[data-state='${n}']`) ||
                                      /not saved|needs a name/.test(document.getElementById("status").textContent), {}, name)
      .catch(async (e) => { throw new Error(e.message + " " + await page.evaluate(() => document.getElementById("states-list").outerHTML + JSON.stringify(Module.FS.readdir("/desk/states")))); });
    assert.doesNotMatch(await page.$eval("#status", (s) => s.textContent), /not saved|needs a name/);
    await page.waitForSelector(`#states-list li[data-state='${name}']`);
    saved.push({ name, screen: await web.readScreen(page), text: await readText(page, `/desk/states/${name}.txt`) });
  };
  await save("start");
  await drag(page, 100, 157, 200, 200);
  await click(page, 64, 77);
  await save("dragged and ticked");
  await click(page, 560, 300, "right");
  await save("menu open");
  await click(page, 300, 330);
  await drag(page, 100, 55, 300, 250);  // the desktop moves on

  for (const { name, screen, text } of saved) {
    assert.match(text, /^# egadesk state 1 /, name);
    const runner = web.runRunner(text);
    assert.equal(web.differences(screen, runner.screen), "", `the state ${name} as saved`);
    await page.evaluate(() => { delete document.getElementById("stage").dataset.replay; });
    await page.click(`#states-list li[data-state='${name}'] button`);  // Restore
    await page.waitForSelector("#stage[data-replay=done]", { timeout: 30000 });
    await web.settle(page);
    assert.equal(web.differences(await web.readShown(page, await web.handToPointer(page, runner.state.mouse)),
                                web.withPointer(runner.screen, runner.state.mouse)), "", `the state ${name} restored`);
  }

  // Delete takes it from the list, and from the browser.
  await page.click("#states-list li[data-state='start'] button:last-child");
  await page.waitForFunction(() => !document.querySelector("#states-list li[data-state='start']"));
  assert.equal(await page.evaluate(() => Module.FS.analyzePath("/desk/states/start.txt").exists), false);
});
