// The page as a screen reader and a keyboard meet it: Chrome's
// accessibility tree (DevTools' Accessibility domain) holds the desktop's
// windows and widgets; it is worked as a screen reader's user works it,
// by focusing its nodes and pressing keys, and the desktop then stands as
// the runner leaves it for the same work done with the mouse. axe-core
// checks the page's markup.
//
// Sections:
//   the accessibility tree    the tree as Chrome gives it, and pages to read it on
//   the demo desktop          its windows and widgets in the tree, front to back
//   worked through the tree   keys on the tree's nodes, held against the mouse's runs;
//                             the line the desktop writes told however it was pressed;
//                             the tree over the pinch-zoomed picture
//   axe-core                  the page's markup checked
import assert from "node:assert/strict";
import fs from "node:fs";
import { createRequire } from "node:module";
import { test } from "node:test";
import * as web from "./support.mjs";

const shared = web.servedBrowser();
const axeSource = fs.readFileSync(createRequire(import.meta.url).resolve("axe-core/axe.min.js"), "utf8");

async function freshPage(viewport) {
  const context = await shared.browser.createBrowserContext();
  const page = await web.openPage(context, shared.server.url, 1, viewport);
  page.client = await page.createCDPSession();
  await page.client.send("Accessibility.enable");
  return page;
}

// ---- the accessibility tree as Chrome gives it ------------------------------

// The full tree, and the node standing for the DOM element `selector`.
async function axTree(page, selector = "#desk") {
  const { nodes } = await page.client.send("Accessibility.getFullAXTree");
  const byId = new Map(nodes.map((n) => [n.nodeId, n]));
  const { root } = await page.client.send("DOM.getDocument", { depth: 0 });
  const { nodeId } = await page.client.send("DOM.querySelector", { nodeId: root.nodeId, selector });
  const { node } = await page.client.send("DOM.describeNode", { nodeId });
  return { byId, top: nodes.find((n) => n.backendDOMNodeId === node.backendNodeId) };
}

const property = (n, name) => n.properties?.find((p) => p.name === name)?.value.value;
const skipped = new Set(["generic", "none", "StaticText", "InlineTextBox", "LineBreak"]);

// The nodes under `n` that a screen reader stops at, generic wrappers
// passed through: each as "role "name"" with its states, and its own
// such nodes under it.
function outline(tree, n) {
  const out = [];
  for (const id of n.childIds ?? []) {
    const child = tree.byId.get(id);
    if (!child) continue;
    const role = child.role?.value;
    if (child.ignored || skipped.has(role)) {
      out.push(...outline(tree, child));
      continue;
    }
    let line = `${role} "${child.name?.value ?? ""}"`;
    if (role === "paragraph") line = `text "${texts(tree, child).join("")}"`;
    if (child.description?.value) line += ` (${child.description.value})`;
    const checked = property(child, "checked");
    if (checked !== undefined) line += checked === "true" ? " checked" : " unchecked";
    if (child.value?.value !== undefined && role === "textbox") line += ` = "${child.value.value}"`;
    if (property(child, "disabled")) line += " disabled";
    const inner = role === "paragraph" ? [] : outline(tree, child);
    out.push(inner.length ? [line, inner] : line);
  }
  return out;
}

function texts(tree, n) {
  return (n.childIds ?? []).flatMap((id) => {
    const c = tree.byId.get(id);
    return c?.role?.value === "StaticText" ? [c.name.value] : c ? texts(tree, c) : [];
  });
}

async function deskOutline(page) {
  const tree = await axTree(page);
  return tree.top ? outline(tree, tree.top) : [];  // a hidden tree has no node
}

// The node of `role` named `name` anywhere in the tree.
async function findNode(page, role, name) {
  const tree = await axTree(page, "body");
  const n = [...tree.byId.values()].find((c) => !c.ignored && c.role?.value === role && c.name?.value === name);
  assert.ok(n, `no ${role} "${name}" in the accessibility tree`);
  return n;
}

// What a screen reader's user does: moves to a node and presses a key.
async function keyOn(page, role, name, ...keys) {
  const n = await findNode(page, role, name);
  await page.client.send("DOM.focus", { backendNodeId: n.backendDOMNodeId });
  for (const key of keys) await page.keyboard.press(key);
  await treeDone(page);
}

async function keys(page, ...names) {
  for (const key of names) await page.keyboard.press(key);
  await treeDone(page);
}

// The tree has carried out what it was asked and the desktop has settled.
async function treeDone(page) {
  await page.waitForSelector("#desk[data-working='0']");
  await web.settle(page);
}

// The role and name of the node that has the keyboard focus.
async function focusedNode(page) {
  const tree = await axTree(page, "body");
  const n = [...tree.byId.values()].filter((c) => property(c, "focused") && c.role?.value !== "RootWebArea").pop();
  return n ? `${n.role.value} "${n.name?.value ?? ""}"` : "";
}

// ---- the demo desktop, front to back --------------------------------------

const demoTree = [
  ['region "WINDOW DEMO 1" (active window)', [
    'button "Close WINDOW DEMO 1"',
    ['group "CHECKBOXES"', ['checkbox "CHECKBOX 1" unchecked', 'checkbox "CHECKBOX 2" checked',
                            'checkbox "DISABLED" unchecked disabled']],
  ]],
  ['region "WINDOW DEMO 4"', [
    'button "Close WINDOW DEMO 4"',
    ['group "TEXTFIELDS"', ['textbox "Text field 1" = "TEXTFIELD 1"', 'button "SHOW PASSWORD"',
                            'textbox "Text field 2, password" = "********"',
                            'textbox "Text field 3" = "DISABLED" disabled']],
  ]],
  ['region "WINDOW DEMO 3"', [
    'button "Close WINDOW DEMO 3"',
    ['group "RADIOS"', [
      ['radiogroup ""', ['radio "RADIO 1" checked', 'radio "RADIO 2" unchecked', 'radio "RADIO 3" unchecked',
                         'radio "DISABLED" unchecked disabled']],
      ['radiogroup ""', ['radio "YES" checked', 'radio "NO" unchecked', 'radio "PERHAPS" unchecked']],
    ]],
    ['group "BUTTONS"', ['button "SINGLE"', 'button "DOUBLE"', 'button "DISABLED" disabled']],
  ]],
  ['region "WINDOW DEMO 2"', [
    'button "Close WINDOW DEMO 2"',
    ['group "TEXT"', ['text "UNDERLINED COLORFUL"', 'text "BIG WEIRD FONT"']],
  ]],
];

test("the accessibility tree holds the demo desktop's windows front to back, and every widget", async () => {
  const page = await freshPage();
  assert.deepEqual(await deskOutline(page), demoTree);
  assert.equal(page.lastError, undefined);
});

// ---- worked through the tree, against the runner worked by the mouse ------

// The live region's lines so far.
async function newsLines(page) {
  const tree = await axTree(page, "#desk-news");
  return tree.top ? texts(tree, tree.top) : [];
}

// Each step: what is done through the tree, the same done with the mouse
// for the runner (a press that first brings a window to the front where
// nothing else answers, as a person's does), and what the live region
// says of it, in order; and where the keyboard focus then is, where the
// tree moved it (into the window that came to the front, out of a field
// whose editing ended).
const click = (x, y, button = "left") => `move ${x} ${y}\npress ${button}\nidle 2\nrelease ${button}\nidle 2\n`;
const drag = (x1, y1, x2, y2) => `move ${x1} ${y1}\npress left\nidle 2\nmove ${x2} ${y2}\nidle 2\nrelease left\nidle 2\n`;
const steps = [
  { what: "Space on a checkbox of the active window ticks it",
    tree: (page) => keyOn(page, "checkbox", "CHECKBOX 1", "Space"),
    script: click(64, 77), told: ["CHECKBOX 1 ticked"] },
  { what: "Space on a radio button of a window behind chooses it, the window first brought to the front",
    tree: (page) => keyOn(page, "radio", "NO", "Space"),
    script: click(440, 340) + click(234, 289),
    told: ["WINDOW DEMO 3 is the active window", "NO chosen"], focus: 'radio "NO"' },
  { what: "keys typed in a text field go into the desktop's field",
    tree: (page) => keyOn(page, "textbox", "Text field 1", "X", "Y", "Backspace", "Z", "Enter"),
    script: click(270, 240) + click(83, 181) + "type XY\nkey Backspace\ntype Z\nkey Enter\nidle 2\n",
    told: ["WINDOW DEMO 4 is the active window"], focus: 'region "WINDOW DEMO 4"' },
  { what: "Enter on Show password writes the password into the window, and says it",
    tree: (page) => keyOn(page, "button", "SHOW PASSWORD", "Enter"),
    script: click(213, 183), told: ["PASSWORD IS QUILLMAR"] },
  { what: "Enter on a window's region brings it to the front",
    tree: (page) => keyOn(page, "region", "WINDOW DEMO 2", "Enter"),
    script: click(390, 160), told: ["WINDOW DEMO 2 is the active window"], focus: 'region "WINDOW DEMO 2"' },
  { what: "arrow keys on the active window's region move it 8 pixels a press, as a drag does",
    tree: (page) => keys(page, "ArrowRight", "ArrowDown"),
    script: drag(250, 107, 258, 107) + drag(258, 107, 258, 115),
    told: ["WINDOW DEMO 2 moved to 208, 100", "WINDOW DEMO 2 moved to 208, 108"] },
  { what: "the close button of a window behind closes it",
    tree: (page) => keyOn(page, "button", "Close WINDOW DEMO 1", "Enter"),
    script: click(140, 125) + click(142, 57),
    told: ["WINDOW DEMO 1 is the active window", "WINDOW DEMO 1 closed", "No window is active"] },
  { what: "Run a program opens the load dialog through the menu; the name typed into it runs",
    tree: async (page) => {
      await keyOn(page, "button", "Run a program…", "Enter");
      assert.equal(await focusedNode(page), 'textbox "Program name"', "the focus follows into the dialog's field");
      await keys(page, "H", "E", "L", "L", "O", "Enter");
    },
    script: click(16, 16, "right") + click(46, 30) + "type HELLO\nkey Enter\nidle 2\n",
    told: ["Menu open: Refresh..., Load, Shut down", "Menu closed", "Dialog LOAD PROGRAM... opened",
           "Window HELLO opened"] },
  { what: "a name that is no program opens the NOT FOUND window",
    tree: async (page) => {
      await keyOn(page, "button", "Run a program…", "Enter");
      await keys(page, "N", "O", "P", "E", "Enter");
    },
    script: click(16, 16, "right") + click(46, 30) + "type NOPE\nkey Enter\nidle 2\n",
    told: ["Window NOT FOUND: NOPE.ZEP opened"] },
];

// What the tree says of each window, front to back: its name, whether it
// is active, and its widgets' states and texts by name.
function windowsInTree(outline) {
  const flat = (items) => items.flatMap((item) => (Array.isArray(item) ? [item[0], ...flat(item[1])] : [item]));
  return outline.filter(Array.isArray).map(([line, inner]) => ({
    name: /^\w+ "(.*?)"/.exec(line)[1],
    active: line.includes("(active window)"),
    widgets: flat(inner).filter((l) => /^(checkbox|radio|textbox) /.test(l)).map((l) => l.replace(/ disabled$/, "")),
  }));
}

// The same from the runner's dump: the open windows as the full repaint
// stacks them (the active one on top, then from the highest slot down),
// each widget's caption or field's text as the font draws it (capitals,
// a password field's as stars).
function windowsInState(state) {
  const live = (table, slot) => state[table].filter((r) => r.inUse === 1 && r.window === slot);
  const open = state.windows.filter((w) => w.inUse === 1).map((w) => w.slot).sort((a, b) => b - a);
  const active = state.globals.activeWindow;
  if (open.includes(active)) open.unshift(...open.splice(open.indexOf(active), 1));
  return open.map((slot) => {
    const fields = live("textFields", slot).filter((t) => t.slot !== 11);
    const widgets = [
      ...live("checkboxes", slot).map((c) => `checkbox "${c.caption.toUpperCase()}" ${c.checked === 1 ? "checked" : "unchecked"}`),
      ...live("radios", slot).map((r) => `radio "${r.caption.toUpperCase()}" ${r.selected === 1 ? "checked" : "unchecked"}`),
      ...live("textFields", slot).map((t) => {
        const name = t.slot === 11 ? "Program name" : `Text field ${fields.indexOf(t) + 1}`;
        const shown = t.password === 1 ? "*".repeat(t.text.length) : t.text.toUpperCase();
        return `textbox "${name}${t.password === 1 ? ", password" : ""}" = "${shown}"`;
      }),
    ];
    return { name: state.windows[slot - 1].title.toUpperCase(), active: slot === active, widgets: widgets.sort() };
  });
}

test("operations done through the tree leave the desktop as the same done with the mouse", async () => {
  const page = await freshPage();
  let script = "";
  let seen = (await newsLines(page)).length;
  for (const step of steps) {
    await step.tree(page);
    script += step.script;
    const runner = web.runRunner(script);
    assert.equal(runner.state.end, "script", step.what);
    assert.equal(web.differences(await web.readScreen(page), Int8Array.from(runner.screen)), "", step.what);
    const tree = windowsInTree(await deskOutline(page)).map((w) => ({ ...w, widgets: w.widgets.sort() }));
    assert.deepEqual(tree, windowsInState(runner.state), step.what);
    const lines = await newsLines(page);
    const told = lines.slice(seen);
    seen = lines.length;
    let at = 0;
    for (const line of step.told) {
      const found = told.indexOf(line, at);
      assert.ok(found >= 0, `${step.what}: the live region says ${JSON.stringify(line)}; it said ${JSON.stringify(told)}`);
      at = found + 1;
    }
    if (step.focus) assert.equal(await focusedNode(page), step.focus, step.what);
  }
  assert.equal(page.lastError, undefined);
});

// "Show password" pressed twice, the same way each time, by the mouse, a
// finger or the tree: each time the main loop writes its line, the live
// region tells it, as the runner's state has the line for the same presses.
test("the line the main loop writes is told whatever pressed the button, each time it is written", async () => {
  const hold = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
  const ways = [
    { what: "the mouse", open: () => freshPage(), press: (page) => web.click(page, 213, 183) },
    { what: "a finger", open: async () => {
        const page = await web.openPhone(await shared.browser.createBrowserContext(), shared.server.url);
        await page.client.send("Accessibility.enable");
        return page;
      },
      press: async (page) => {
        await web.touches(page, "touchStart", [await web.touchPoint(page, 213, 183)]);
        await hold(100);
        await web.touches(page, "touchEnd", []);
        await web.settle(page);
      } },
    { what: "the tree", open: () => freshPage(), press: (page) => keyOn(page, "button", "SHOW PASSWORD", "Enter") },
  ];
  // Window 4 comes to the front at the first press, which, held, goes on
  // to press the button; the second press finds it in front.
  const runner = web.runRunner(click(213, 183) + click(213, 183));
  const { writtenLine, linesWritten } = runner.state.globals;
  assert.equal(linesWritten, 2);
  const told = writtenLine.toUpperCase();
  assert.equal(told, "PASSWORD IS QUILLMAR");
  for (const way of ways) {
    const page = await way.open();
    for (let n = 1; n <= 2; ++n) {
      await way.press(page);
      await page.waitForFunction((line, n) => [...document.querySelectorAll("#desk-news p")]
        .filter((p) => p.textContent === line).length === n, { timeout: 10000 }, told, n);
    }
    assert.ok((await newsLines(page)).includes(told), `${way.what}: the line is in the accessibility tree`);
    assert.equal(page.lastError, undefined);
  }
});

// Pinched three times larger about checkbox 1, the picture shows window
// 1's checkboxes enlarged: their nodes lie over them as shown, three times
// the size, so a finger's tap where a checkbox node's ring shows its
// square ticks or unticks it; the tree's own presses still land. Shown
// whole again, the nodes are back where they were.
test("pinch-zoomed, the tree's nodes lie over their widgets as the zoomed picture shows them", async () => {
  const hold = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
  const page = await web.openPhone(await shared.browser.createBrowserContext(), shared.server.url);
  await page.client.send("Accessibility.enable");
  const rectOf = (key) => page.$eval(`#desk [data-key=${key}]`, (n) => n.getBoundingClientRect().toJSON());
  const checked = (key, on) => page.waitForFunction((key, on) =>
    document.querySelector(`#desk [data-key=${key}]`).getAttribute("aria-checked") === on, { timeout: 10000 }, key, on);
  const tap = async (at) => {
    await web.touches(page, "touchStart", [at]);
    await hold(100);
    await web.touches(page, "touchEnd", []);
    await web.settle(page);
  };
  const whole = { c1: await rectOf("c1"), c2: await rectOf("c2") };
  const centre = await web.touchPoint(page, 64, 77);
  for (let i = 0; i <= 8; ++i) {
    const spread = 8 + 2 * i;
    await web.touches(page, i === 0 ? "touchStart" : "touchMove", [{ x: centre.x - spread, y: centre.y },
                                                                  { x: centre.x + spread, y: centre.y }]);
    await hold(30);
  }
  await web.touches(page, "touchEnd", []);
  await web.settle(page);
  assert.equal(await page.$eval("#zoom", (b) => b.hidden ? "" : b.textContent), "Zoom 3.0×");
  // A checkbox's node spans 9 screen rows; its square answers from 2
  // pixels left of the node's left edge to 4 right of it, in its first 7 rows.
  for (const [key, on] of [["c1", "true"], ["c2", "false"]]) {
    const r = await rectOf(key), pixel = r.height / 9;
    assert.ok(Math.abs(r.height / whole[key].height - 3) < 0.01 && Math.abs(r.width / whole[key].width - 3) < 0.01,
              `${key}: the node is not three times its whole size: ${JSON.stringify(r)} against ${JSON.stringify(whole[key])}`);
    await tap({ x: r.left + 1.5 * pixel, y: r.top + 3.5 * pixel });
    await checked(key, on);
  }
  await keyOn(page, "checkbox", "CHECKBOX 1", "Space");
  await checked("c1", "false");
  // A double tap on the zoom control shows the whole desktop.
  const control = await page.$eval("#zoom", (b) => {
    const r = b.getBoundingClientRect();
    return { x: r.x + r.width / 2, y: r.y + r.height / 2 };
  });
  await tap(control);
  await hold(100);
  await tap(control);
  await page.waitForFunction(() => document.getElementById("zoomed").hidden);
  assert.deepEqual({ c1: await rectOf("c1"), c2: await rectOf("c2") }, whole);
  assert.equal(page.lastError, undefined);
});

test("the tree's state follows the mouse's work too, and the menu is a menu of its three items", async () => {
  const page = await freshPage();
  const p = await web.pagePoint(page, 600, 330);  // near the corner: the menu moves to fit
  await page.mouse.click(p.x, p.y, { button: "right", delay: 80 });
  await web.settle(page);
  const outline = await deskOutline(page);
  assert.deepEqual(outline[0], ['menu "Desktop menu"', ['menuitem "REFRESH..."', 'menuitem "LOAD"', 'menuitem "SHUT DOWN"']]);
  assert.deepEqual(outline.slice(1), demoTree, "the windows stay behind the menu");
  // Down twice and Enter on the menu's items chooses Shut down.
  await keyOn(page, "menuitem", "REFRESH...", "ArrowDown", "ArrowDown");
  assert.equal(await focusedNode(page), 'menuitem "SHUT DOWN"');
  await page.keyboard.press("Enter");
  await web.settle(page, "ended");
  await page.waitForFunction(() => document.getElementById("desk-news").textContent.includes("The desktop has shut down"));
  assert.deepEqual(await deskOutline(page), [], "no tree once the desktop has ended");
  // Started again, the tree is the new start's, and the start is no news.
  const told = (await newsLines(page)).length;
  await page.focus("#again");
  await page.keyboard.press("Enter");
  await web.settle(page);
  await page.waitForSelector("#desk section");
  assert.deepEqual(await deskOutline(page), demoTree);
  assert.deepEqual((await newsLines(page)).slice(told), []);
});

test("Tab leaves the desktop for the page's controls; the desktop's other keys stay with it", async () => {
  const page = await freshPage();
  await page.focus("#stage");
  await page.keyboard.press("Tab");
  assert.equal(await focusedNode(page), 'button "Desktop menu"', "Tab moved the focus on to the tree's controls");
  await page.keyboard.down("Shift");
  await page.keyboard.press("Tab");
  await page.keyboard.up("Shift");
  assert.equal(await page.evaluate(() => document.activeElement.id), "stage", "Shift+Tab came back");
  // A key typed on the stage still reaches the desktop: Esc with no field
  // being edited shuts it down.
  await page.keyboard.press("Escape");
  await web.settle(page, "ended");
});

// Tab from the page's start reaches every control, each with a name and a
// ring (or shadow) that shows where the keyboard is, and comes round.
test("Tab reaches every control of the page and the tree, each named and with a visible focus", async () => {
  const page = await freshPage();
  // From the stage round the page's end (the browser's own controls) and
  // back to the stage.
  await page.focus("#stage");
  const seen = [];
  for (let i = 0; i < 80; ++i) {
    await page.keyboard.press("Tab");
    const at = await page.evaluate(() => {
      const e = document.activeElement;
      if (e === document.body) return null;
      const shows = (n) => {
        const style = getComputedStyle(n);
        return (style.outlineStyle !== "none" && parseFloat(style.outlineWidth) > 0) || style.boxShadow !== "none";
      };
      const r = e.getBoundingClientRect();
      return { id: e.id || e.dataset.key || e.tagName, ring: shows(e) || (e.id === "files" && shows(e.parentElement)),
               onScreen: r.width > 0 && r.height > 0 && r.right > 0 && r.bottom > 0 };
    });
    if (at === null) continue;  // past the page's end
    if (seen.some((s) => s.id === at.id)) break;
    at.name = await focusedNode(page);
    seen.push(at);
  }
  const ids = seen.map((s) => s.id);
  for (const id of ["files", "fullscreen", "screenshot", "record", "share", "video", "restart", "restore", "stage",
                    "open-menu", "run-program", "w1", "c1", "t1", "b4", "r1", "x2"])
    assert.ok(ids.includes(id), `Tab never reaches ${id}: ${ids.join(" ")}`);
  for (const s of seen) {
    assert.ok(s.ring, `${s.id} shows no focus`);
    assert.ok(s.onScreen, `${s.id} is focused off the screen`);
    assert.match(s.name, /^\w+ ".+"$/, `${s.id} has no name`);
  }
});

// ---- axe-core -------------------------------------------------------------

async function axeViolations(page) {
  await page.addScriptTag({ content: axeSource });
  const result = await page.evaluate(async () => (await window.axe.run(document)).violations
    .map((v) => `${v.id}: ${v.help} (${v.nodes.map((n) => n.target.join(" ")).join(", ")})`));
  return result;
}

for (const [size, viewport] of [["a desktop", { width: 1280, height: 1000 }], ["a phone", { width: 390, height: 844 }]])
  test(`axe-core finds no violation at ${size}'s size, before the start, running, with the menu and the dialog open`,
    async () => {
      const context = await shared.browser.createBrowserContext();
      const page = await context.newPage();
      await page.setViewport(viewport);
      // Before the module runs: the page as it loads, its module held back.
      await page.setRequestInterception(true);
      const held = [];
      page.on("request", (request) => (request.url().endsWith("egadesk.js") && held.length === 0
        ? held.push(request) : request.continue()));
      await page.goto(shared.server.url, { waitUntil: "domcontentloaded" });
      await page.waitForFunction(() => document.querySelector("script[src='egadesk.js']"));
      assert.equal(await page.$eval("#stage", (s) => s.dataset.state), "loading");
      assert.deepEqual(await axeViolations(page), [], "before the desktop starts");
      await held[0].continue();
      await page.waitForSelector("#stage[data-state=running][data-idle='1']");
      page.client = await page.createCDPSession();
      assert.deepEqual(await axeViolations(page), [], "the desktop running");
      await page.focus("#open-menu");
      await page.keyboard.press("Enter");
      await page.waitForSelector("#desk [role=menu]");
      assert.deepEqual(await axeViolations(page), [], "the menu open");
      await page.keyboard.press("ArrowDown");
      await page.keyboard.press("Enter");
      await page.waitForSelector("#desk [role=dialog]");
      assert.deepEqual(await axeViolations(page), [], "the load dialog open");
    });
