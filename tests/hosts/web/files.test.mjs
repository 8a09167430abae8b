// The Files view in Debian's chromium, worked as a person works it: the
// folder's list, the editor with the checker's findings beside their lines,
// Save, Run through the desktop's own Load (held against the runner's screen
// for the same file), downloads, renaming, deleting, a KAV.CFG refused,
// and Restore examples asking before it replaces a changed file.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { test } from "node:test";
import * as web from "./support.mjs";

const shared = web.servedBrowser();
const examples = path.join(web.root, "examples");

async function freshPage() {
  return web.openPage(await shared.browser.createBrowserContext(), shared.server.url);
}

async function openFiles(page) {
  await page.click("#files-button");
  await page.waitForSelector("#file-list tbody tr");
}

const listed = (page) => page.$$eval("#file-list tbody tr", (rows) => rows.map((r) => [r.cells[0].textContent,
                                                                                      r.cells[1].textContent]));
const inFolder = (page, name) => page.evaluate((n) => {
  const where = "/desk/" + n;
  return Module.FS.analyzePath(where).exists ? Array.from(Module.FS.readFile(where)) : null;
}, name);
const bytesOf = (text) => Array.from(Buffer.from(text, "latin1"));
const rowButton = (page, label, name) => page.click(`#file-list button[aria-label="${label} ${name}"]`);

// Replaces the editor's whole text by typing, as a person would.
async function typeText(page, text) {
  await page.click("#editor-text");
  await page.keyboard.down("Control");
  await page.keyboard.press("a");
  await page.keyboard.up("Control");
  await page.keyboard.press("Backspace");
  await page.keyboard.type(text);
}

// Answers the page's question dialog; returns what it asked.
async function answer(page, yes, text = null) {
  await page.waitForSelector("#ask[open]");
  const asked = await page.$eval("#ask-text", (p) => p.textContent);
  if (text !== null) {
    await page.click("#ask-answer", { clickCount: 3 });
    await page.keyboard.type(text);
  }
  await page.click(yes ? "#ask-yes" : "#ask-no");
  await page.waitForSelector("#ask:not([open])");
  return asked;
}

const persisted = (page) => page.waitForFunction(() => document.getElementById("stage").dataset.saved === "1");

test("Files lists the folder's files with their sizes; its controls have names and show the keyboard's focus", async () => {
  const page = await freshPage();
  await openFiles(page);
  const expected = fs.readdirSync(examples).sort().map((name) => [name, fs.statSync(path.join(examples, name)).size + " bytes"]);
  assert.deepEqual(await listed(page), expected);
  const unnamed = await page.$$eval("#files-view button, #files-view input, #files-view textarea, #bar .control",
    (controls) => controls.filter((c) => !(c.getAttribute("aria-label") || c.textContent.trim() ||
                                           (c.id && document.querySelector(`label[for="${c.id}"]`))))
                          .map((c) => c.outerHTML.slice(0, 60)));
  assert.deepEqual(unnamed, []);
  await page.focus("#files-button");
  await page.keyboard.press("Tab");
  const focus = await page.evaluate(() => ({ what: document.activeElement.id || document.activeElement.textContent,
                                             outline: getComputedStyle(document.activeElement).outlineStyle }));
  assert.equal(focus.outline, "solid", `${focus.what} shows no focus`);
});

test("a new program with a comma shows the warning on its line; mended, saved and Run, it makes its window as the runner does", async () => {
  const page = await freshPage();
  await openFiles(page);
  await page.click("#new-program");
  await page.waitForSelector("#editor:not([hidden])");
  assert.equal(await page.$eval("#editor-name", (f) => f.value), "NEW1.ZEP");
  assert.equal(await page.$eval("#editor-findings", (l) => l.dataset.problems), "0", "the template has a warning");

  await typeText(page, "Mine: one window\nCREATEWINDOW 100,60,200,80,Mine\n");
  await page.waitForSelector('#editor-notes div[data-line="2"].warning');
  const notes = await page.$$eval("#editor-notes div", (rows) => rows.map((r) => r.textContent));
  assert.equal(notes[0], "", "line 1 has a note");
  assert.match(notes[1], /^17: a comma ends the item: CREATEWINDOW gets 1 of its 5 arguments/);
  assert.equal(await page.$eval("#editor-lines div:nth-child(2)", (d) => d.className), "flagged");

  await typeText(page, "Mine: one window\nCREATEWINDOW 100 60 200 80 Mine\n");
  await page.waitForSelector('#editor-findings[data-problems="0"]');
  assert.deepEqual(await page.$$eval("#editor-findings li.window", (items) => items.map((i) => i.textContent)),
                   ['line 2: window 5, (100, 60) to (300, 140), title "Mine"']);
  await page.click("#editor-save");
  assert.deepEqual(await inFolder(page, "NEW1.ZEP"), bytesOf("Mine: one window\r\nCREATEWINDOW 100 60 200 80 Mine\r\n"));
  await persisted(page);
  assert.ok((await listed(page)).some(([name]) => name === "NEW1.ZEP"), "the list lacks the new file");

  await page.click("#editor-run");
  const road = "move 500 200\npress right\nidle 2\nrelease right\nidle 2\nmove 510 214\npress left\nidle 2\n" +
               "release left\nidle 2\n" + "key Backspace\n".repeat(8) + "type NEW1\nkey Enter\nidle 2\n";
  const runner = web.runRunner(road, { "NEW1.ZEP": "Mine: one window\r\nCREATEWINDOW 100 60 200 80 Mine\r\n" });
  const mine = runner.state.windows[4];
  assert.deepEqual([mine.inUse, mine.title, mine.x1, mine.y1, mine.x2, mine.y2], [1, "Mine", 100, 60, 300, 140]);
  const expected = Int8Array.from(runner.screen);
  await page.waitForFunction(() => document.getElementById("editor-status").textContent.includes("loading"));
  let left = "";
  for (const deadline = Date.now() + 10000; Date.now() < deadline;) {
    await web.settle(page);
    if (!(left = web.differences(await web.readScreen(page), expected))) break;
  }
  assert.equal(left, "", "the page's screen after Run");
});

test("Download gives the folder's bytes, from the list and from the editor", async () => {
  const { page, downloads, downloaded } = await web.pageWithDownloads(shared);
  await openFiles(page);
  await rowButton(page, "Download", "GRID.ZEP");
  assert.deepEqual(Array.from(await downloaded("GRID.ZEP")),
                   Array.from(fs.readFileSync(path.join(examples, "GRID.ZEP"))));
  await rowButton(page, "Open", "MARKUP.ZEP");
  await page.click("#editor-download");
  assert.deepEqual(Array.from(await downloaded("MARKUP.ZEP")),
                   Array.from(fs.readFileSync(path.join(examples, "MARKUP.ZEP"))));
  fs.rmSync(downloads, { recursive: true, force: true });
});

test("a file is renamed, not over another of its name in any case, and deleted, and the folder keeps it so", async () => {
  const page = await freshPage();
  await openFiles(page);
  const hello = await inFolder(page, "HELLO.ZEP");
  await rowButton(page, "Rename", "HELLO.ZEP");
  assert.equal(await answer(page, true, "HI.ZEP"), "Rename HELLO.ZEP to:");
  await page.waitForSelector('#file-list tr[data-name="HI.ZEP"]');
  assert.equal(await inFolder(page, "HELLO.ZEP"), null);
  assert.deepEqual(await inFolder(page, "HI.ZEP"), hello);

  await rowButton(page, "Rename", "HI.ZEP");
  await answer(page, true, "grid.zep");
  assert.equal(await page.$eval("#status", (s) => s.textContent), "HI.ZEP is not renamed: the folder holds GRID.ZEP already");
  assert.deepEqual(await inFolder(page, "HI.ZEP"), hello);

  await rowButton(page, "Delete", "HI.ZEP");
  assert.equal(await answer(page, false), "Delete HI.ZEP from the folder?");
  assert.deepEqual(await inFolder(page, "HI.ZEP"), hello, "Cancel deleted the file");
  await rowButton(page, "Delete", "HI.ZEP");
  await answer(page, true);
  await page.waitForFunction(() => !document.querySelector('#file-list tr[data-name="HI.ZEP"]'));
  assert.equal(await inFolder(page, "HI.ZEP"), null);
  await persisted(page);
  await page.reload();
  await web.settle(page);
  await openFiles(page);
  const names = (await listed(page)).map(([name]) => name);
  assert.ok(!names.includes("HI.ZEP") && !names.includes("HELLO.ZEP"), names.join(" "));
});

test("a KAV.CFG the desktop would stop on is not saved, and says why; a good one is", async () => {
  const page = await freshPage();
  await openFiles(page);
  const kept = await inFolder(page, "KAV.CFG");
  await rowButton(page, "Open", "KAV.CFG");
  await typeText(page, "blue\n8\n3\n");
  await page.waitForSelector('#editor-notes div[data-line="1"].error');
  await page.click("#editor-save");
  assert.equal(await page.$eval("#editor-status", (s) => s.textContent),
               "KAV.CFG is not saved: line 1: \"blue\" is not a number: the desktop stops at its start; the active " +
               "title colour is a colour number from 0 to 15; the folder's KAV.CFG is kept");
  assert.deepEqual(await inFolder(page, "KAV.CFG"), kept);
  await typeText(page, "14\n8\n3\n");
  await page.click("#editor-save");
  assert.deepEqual(await inFolder(page, "KAV.CFG"), bytesOf("14\r\n8\r\n3\r\n"));
});

test("Restore examples asks before it replaces a changed file, naming it, and keeps it on Cancel", async () => {
  const page = await freshPage();
  await openFiles(page);
  // Nothing changed: nothing to ask.
  await page.click("#restore");
  await page.waitForFunction(() => document.getElementById("status").textContent.startsWith("KAV.CFG and the example programs are back"));
  assert.equal(await page.$("#ask[open]"), null);

  await rowButton(page, "Open", "HELLO.ZEP");
  await typeText(page, "CREATEWINDOW 10 10 100 50 Changed\n");
  await page.click("#editor-save");
  const changed = bytesOf("CREATEWINDOW 10 10 100 50 Changed\r\n");
  assert.deepEqual(await inFolder(page, "HELLO.ZEP"), changed);
  await page.click("#restore");
  assert.match(await answer(page, false), /^Restore examples replaces HELLO\.ZEP with the example: /);
  assert.deepEqual(await inFolder(page, "HELLO.ZEP"), changed, "Cancel replaced the file");
  assert.equal(await page.$eval("#status", (s) => s.textContent), "Nothing is restored; HELLO.ZEP stays as it is.");
  await page.click("#restore");
  await answer(page, true);
  assert.deepEqual(await inFolder(page, "HELLO.ZEP"), Array.from(fs.readFileSync(path.join(examples, "HELLO.ZEP"))));
  assert.match(await page.$eval("#status", (s) => s.textContent), /\(HELLO\.ZEP replaced\)/);
});
