// The page's speed figures (not a test: scripts/web-speed.sh prints them).
//   - what loading the page transfers;
//   - the CPU an idle page takes over 10 s: the renderer's task time from
//     DevTools' Performance.getMetrics, and the CPU time of all of
//     chromium's processes from /proc;
//   - RedrawAll of the demo desktop in the page's module beside the native
//     benchmark Programs_RedrawAllDemo, by turns three times (each the
//     fastest of five repetitions), given as the ratio of each turn and
//     their min / median / max.
import { execFileSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import * as web from "./support.mjs";

const idleSeconds = 10;
const bench = process.env.EGADESK_BENCH || path.join(web.root, "build", "egadesk-bench");

// User and system CPU seconds of a process and all its descendants.
function cpuSeconds(rootPid) {
  const tick = Number(execFileSync("getconf", ["CLK_TCK"], { encoding: "utf8" }));
  const children = new Map();
  const times = new Map();
  for (const entry of fs.readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = fs.readFileSync(`/proc/${entry}/stat`, "utf8");
      const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      const parent = Number(fields[1]);
      times.set(Number(entry), (Number(fields[11]) + Number(fields[12])) / tick);
      if (!children.has(parent)) children.set(parent, []);
      children.get(parent).push(Number(entry));
    } catch { /* the process ended */ }
  }
  let total = 0;
  const visit = (pid) => {
    total += times.get(pid) || 0;
    for (const child of children.get(pid) || []) visit(child);
  };
  visit(rootPid);
  return total;
}

async function taskSeconds(client) {
  const { metrics } = await client.send("Performance.getMetrics");
  return metrics.find((m) => m.name === "TaskDuration").value;
}

const server = await web.serve();
const browser = await web.launch();
try {
  const context = await browser.createBrowserContext();
  const page = await web.openPage(context, server.url);
  const transferred = server.bytesSent;

  const client = await page.createCDPSession();
  await client.send("Performance.enable");
  await new Promise((r) => setTimeout(r, 1000));
  const task0 = await taskSeconds(client), cpu0 = cpuSeconds(browser.process().pid);
  await new Promise((r) => setTimeout(r, idleSeconds * 1000));
  const task1 = await taskSeconds(client), cpu1 = cpuSeconds(browser.process().pid);

  const benchPage = await context.newPage();
  await benchPage.goto(server.url + "?bench");
  await benchPage.waitForFunction(() => window.Module && window.Module.calledRun);
  // Warmed up until the browser has compiled the module's hot functions
  // with its optimising tier, as a page in use has them: a second of
  // repaints, then a pause for the compiler, which works in the background.
  await benchPage.evaluate(async () => {
    for (const start = performance.now(); performance.now() - start < 1000;) Module._web_bench_redraw_all(100);
    await new Promise((resolve) => setTimeout(resolve, 500));
  });
  const turns = [];
  for (let turn = 0; turn < 3; ++turn) {
    const wasmNs = await benchPage.evaluate(() => {
      const runs = [];
      for (let i = 0; i < 5; ++i) runs.push(Module._web_bench_redraw_all(1000));
      return Math.min(...runs);
    });
    const native = JSON.parse(execFileSync(bench, ["--benchmark_filter=^Programs_RedrawAllDemo$",
                                                   "--benchmark_format=json", "--benchmark_repetitions=5"],
                                           { encoding: "utf8" }));
    const nativeNs = Math.min(...native.benchmarks.filter((b) => b.run_type === "iteration").map((b) => b.real_time));
    turns.push({ wasmNs, nativeNs, ratio: wasmNs / nativeNs });
  }
  const ratios = turns.map((t) => t.ratio).sort((a, b) => a - b);

  const percent = (seconds) => (100 * seconds / idleSeconds).toFixed(2);
  console.log(`page transfer: ${transferred} bytes (${(transferred / 1048576).toFixed(2)} MiB)`);
  console.log(`idle page, ${idleSeconds} s: renderer tasks ${percent(task1 - task0)}% of a core, ` +
              `all chromium processes ${percent(cpu1 - cpu0)}% of a core`);
  const us = (ns) => (ns / 1000).toFixed(1);
  console.log(`RedrawAll of the demo desktop, wasm in chromium / native by turns: ` +
              turns.map((t) => `${us(t.wasmNs)} / ${us(t.nativeNs)} us (${t.ratio.toFixed(2)})`).join(", ") +
              `; ratio min / median / max ${ratios.map((r) => r.toFixed(2)).join(" / ")}`);
} finally {
  await browser.close();
  server.close();
}
