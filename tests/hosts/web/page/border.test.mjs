// The page's modules against the WebAssembly module they talk to, without
// a browser: the names on both sides of the border match, only the border
// touches the module, no module needs one that needs it back, and the
// service worker keeps every module.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import test from "node:test";
import { fileURLToPath } from "node:url";
import { callbacks } from "../../../../src/hosts/web/page/border.js";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../../../..");
const web = path.join(root, "src/hosts/web");
const pageDir = path.join(web, "page");
const modules = fs.readdirSync(pageDir).filter((name) => name.endsWith(".js")).sort();
const source = (name) => fs.readFileSync(path.join(pageDir, name), "utf8");
const hostSource = fs.readdirSync(web).filter((name) => name.endsWith(".cpp"))
  .map((name) => fs.readFileSync(path.join(web, name), "utf8")).join("\n");
const names = (text, pattern) => [...new Set([...text.matchAll(pattern)].map((m) => m[1]))].sort();

test("every callback the host makes is the border's, and every export the border calls is the host's", () => {
  const called = names(hostSource, /\bModule\.(\w+)/g);
  assert.ok(called.length > 0, "no Module.* callback found in the host's C++");
  assert.deepEqual(Object.keys(callbacks).sort(), called);

  const exported = names(hostSource, /EMSCRIPTEN_KEEPALIVE[^(]*?\b(web_\w+)\s*\(/g);
  const used = names(source("border.js"), /(?:\._|")(web_\w+)\b/g);
  assert.ok(exported.length > 0, "no web_* export found in the host's C++");
  assert.deepEqual(used, exported);
});

test("only the border touches the module", () => {
  for (const name of modules.filter((n) => n !== "border.js")) {
    const touches = source(name).match(/\bModule\b|\b_web_\w+|"web_\w+"|\.FS\b|\bHEAP\w+/g);
    assert.equal(touches, null, `${name} touches the module: ${touches}`);
  }
});

test("no module imports one that imports it back, and every import is a module of the folder", () => {
  const imports = new Map(modules.map((name) => [name, names(source(name), /(?:from|import)\s+"\.\/([\w-]+\.js)"/g)]));
  for (const [name, needed] of imports) {
    for (const other of needed) assert.ok(imports.has(other), `${name} imports ${other}, which is not in the folder`);
  }
  // Depth-first: a module met again while its own imports are being read
  // lies on a cycle.
  const state = new Map();
  const visit = (name, trail) => {
    if (state.get(name) === "done") return;
    assert.notEqual(state.get(name), "open", "a cycle of imports: " + [...trail, name].join(" -> "));
    state.set(name, "open");
    for (const other of imports.get(name)) visit(other, [...trail, name]);
    state.set(name, "done");
  };
  modules.forEach((name) => visit(name, []));
  assert.ok(modules.every((name) => name === "start.js" || imports.get("start.js").includes(name) ||
                                   [...imports.values()].some((needed) => needed.includes(name))),
            "a module nothing imports");
});

test("the service worker keeps every module of the page and no other", () => {
  const worker = fs.readFileSync(path.join(web, "sw.js"), "utf8");
  const listed = worker.match(/const modules = \[([^\]]*)\]/);
  assert.ok(listed, "sw.js has no list of the modules");
  assert.deepEqual(names(listed[1], /"([^"]+)"/g), modules);
  assert.match(fs.readFileSync(path.join(web, "index.html"), "utf8"),
               /<script type="module" src="page\/start\.js"><\/script>/);
});
