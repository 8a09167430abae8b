// The page kept by the browser: installable, starting without a network
// once visited, and replaced by a new build.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { after, before, test } from "node:test";
import * as web from "./support.mjs";

let browser;
before(async () => {
  browser = await web.launch();
});
after(async () => {
  await browser?.close();
});

// Opens the page and waits until its service worker has kept the files and
// answers for the page.
async function openKept(context, url) {
  const page = await web.openPage(context, url);
  await page.waitForFunction(() => document.getElementById("stage").dataset.kept === "1" &&
                                   navigator.serviceWorker.controller !== null, { timeout: 20000 });
  return page;
}

function stopServing(server) {
  server.closeAllConnections();
  server.close();
}

test("a page visited once starts without a network, the tour of its folder included, and is installable", async () => {
  const server = await web.serve();
  try {
    // The browser's own profile, not a private context, where a page can be installed.
    const page = await openKept(browser.defaultBrowserContext(), server.url);
    const client = await page.createCDPSession();
    const { installabilityErrors } = await client.send("Page.getInstallabilityErrors");
    assert.deepEqual(installabilityErrors, []);

    await client.send("Network.emulateNetworkConditions", { offline: true, latency: 0, downloadThroughput: -1,
                                                            uploadThroughput: -1 });
    stopServing(server);
    await page.reload();
    await web.settle(page);
    const runner = web.runRunner("");
    const shown = await web.readShown(page, await web.handToPointer(page, runner.state.mouse));
    assert.equal(web.differences(shown, web.withPointer(runner.screen, runner.state.mouse)), "", "offline start");

    await page.goto(server.url + "?script=tour.txt");
    await page.waitForSelector("#stage[data-replay=done]", { timeout: 60000 });
    await web.settle(page, "ended");
    assert.equal(page.lastError, undefined);
  } finally {
    stopServing(server);
  }
});

test("a new build replaces the kept files: the page says so, the next load is the new build, the old cache goes", async () => {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "egadesk-build-"));
  fs.cpSync(web.pageDir, dir, { recursive: true });
  const server = await web.serve(dir);
  try {
    const context = await browser.createBrowserContext();
    const page = await openKept(context, server.url);
    const firstCaches = await page.evaluate(() => caches.keys());
    assert.equal(firstCaches.length, 1);

    fs.appendFileSync(path.join(dir, "page", "start.js"), "\nwindow.egadeskBuildMark = \"second\";\n");
    execFileSync(path.join(web.root, "scripts", "web.sh"), ["stamp", dir]);
    await page.reload();
    await web.settle(page);
    await page.waitForFunction(() => document.getElementById("status").textContent.includes("new build"),
                               { timeout: 20000 });
    await page.reload();
    await web.settle(page);
    assert.equal(await page.evaluate(() => window.egadeskBuildMark), "second", "the old build's page/start.js was served");
    const caches = await page.evaluate(() => caches.keys());
    assert.equal(caches.length, 1, `kept caches: ${caches}`);
    assert.notEqual(caches[0], firstCaches[0]);

    // Without a network it is the new build that starts.
    const client = await page.createCDPSession();
    await client.send("Network.emulateNetworkConditions", { offline: true, latency: 0, downloadThroughput: -1,
                                                            uploadThroughput: -1 });
    await page.reload();
    await web.settle(page);
    assert.equal(await page.evaluate(() => window.egadeskBuildMark), "second");
  } finally {
    stopServing(server);
    fs.rmSync(dir, { recursive: true, force: true });
  }
});
