// The desktop as an accessibility tree: every window a region named by
// its title (the load dialog a dialog), front to back as on the screen,
// with its widgets inside; the open context menu a menu. The tree is laid
// over the picture (as zoomed), each node over what it stands for, so its
// focus shows where the widget is; the mouse goes through it to the picture.
//
// The tree is made again from the desk at every change, keeping its
// nodes, so the focus stays where it was; the module's news says what
// changed of the desk (border.on.desk), and a key typed into a field
// changes only that field's node. Working it does what a person's mouse does, through the same road:
// presses held as a person's click is, at the widget's hit area, and keys
// into the field being edited (actions below). What changed is told in a
// polite live region.
//
// Sections:
//   what is told         the live region's lines
//   the tree             nodes made from the desk: windows, widgets, the menu
//   the desk arrives     each desk handed over, and the actions waiting on it
//   actions              presses and keys sent as a person's mouse sends them
//   keys and clicks      the person's keys and clicks on the tree's nodes
import * as border from "./border.js";
import { changes, desktopName, pressPlaces, readText, typedOnly, windowsFrontToBack, withNews } from "./desk-words.js";
import { screen, stage } from "./stage.js";
import { afterViewChange, zoomView } from "./zoomed.js";

const tree = document.getElementById("desk");
const news = document.getElementById("desk-news");
const menuButton = document.getElementById("open-menu");
const runButton = document.getElementById("run-program");

const noWindow = 21;
const dialogSlot = 11;
const holdMs = 80;       // as long as a person's click holds the button
const settleMs = 3000;   // the longest an action waits for the desktop to answer
const moveStep = 8;      // screen pixels an arrow key moves a window
const keptNews = 50;     // the live region keeps the latest lines

let desk = null;         // the desk last handed over
let running = false;     // the desktop runs (its tree is shown)
const nodes = new Map(); // "w3", "c1", ... -> the node standing for it

// ---- what is told ------------------------------------------------------

function tell(text) {
  const line = document.createElement("p");
  line.textContent = text;
  news.append(line);
  while (news.childElementCount > keptNews) news.firstElementChild.remove();
}

const live = (record) => record.inUse === 1;
const titleOf = (desk, slot) => desktopName(desk.windows[slot - 1].title) || "untitled window";

// ---- the tree ------------------------------------------------------------

// A node for `key`, made once, of `tag` with `setup` run on the new node.
function node(key, tag, setup) {
  let n = nodes.get(key);
  if (!n) {
    n = document.createElement(tag);
    n.dataset.key = key;
    if (setup) setup(n);
    nodes.set(key, n);
  }
  return n;
}

// A node's box: the screen rectangle (x1, y1)-(x2, y2), both corners
// included, that it is laid over.
const wholeScreen = [0, 0, 639, 349];

// Lays `n` over `box` inside its parent's node, which lies over `parent`.
function place(n, box, parent) {
  const [x1, y1, x2, y2] = box, [px1, py1, px2, py2] = parent;
  const w = px2 - px1 + 1, h = py2 - py1 + 1;
  const set = (side, value) => {
    const text = value.toFixed(4) + "%";
    if (n.style[side] !== text) n.style[side] = text;
  };
  set("left", ((x1 - px1) / w) * 100);
  set("top", ((y1 - py1) / h) * 100);
  set("width", ((x2 - x1 + 1) / w) * 100);
  set("height", ((y2 - y1 + 1) / h) * 100);
}

// Puts the `items` ({ n, box }) into `parent`, which lies over `parentBox`,
// in that order, moving only what is out of place (a node moved loses the
// focus, which update() gives back).
function fill(parent, parentBox, items) {
  items.forEach(({ n, box }, i) => {
    place(n, box, parentBox);
    if (parent.children[i] !== n) parent.insertBefore(n, parent.children[i] || null);
  });
  while (parent.children.length > items.length) parent.lastElementChild.remove();
}

function setAttributes(n, attributes) {
  for (const [name, value] of Object.entries(attributes)) {
    if (value === null || value === false) n.removeAttribute(name);
    else if (n.getAttribute(name) !== String(value)) n.setAttribute(name, value);
  }
}

const disabled = (record) => record.enabled !== 1;

// A widget's node, its role, name and state, and the box it is laid over.
function widgetItem(kind, r, d, [cx, cy]) {
  const key = kind + r.slot;
  if (kind === "c" || kind === "r") {
    const name = desktopName(r.caption);
    const n = node(key, "div", (n) => n.setAttribute("role", kind === "c" ? "checkbox" : "radio"));
    const on = kind === "c" ? r.checked === 1 : r.selected === 1;
    setAttributes(n, { "aria-label": name || (kind === "c" ? "checkbox" : "radio button"),
                       "aria-checked": on ? "true" : "false", "aria-disabled": disabled(r) && "true",
                       tabindex: disabled(r) ? null : "0" });
    const top = kind === "c" ? cy + r.y - 2 : cy + r.y;
    return { n, box: [cx + r.x, top, cx + r.x + 9 + 5 * Math.max(1, name.length), top + 8] };
  }
  if (kind === "b") {
    const n = node(key, "button", (n) => { n.type = "button"; });
    setAttributes(n, { "aria-label": desktopName(r.caption) || "button", "aria-disabled": disabled(r) && "true",
                       tabindex: disabled(r) ? "-1" : null });
    return { n, box: [cx + r.x1, cy + r.y1, cx + r.x2, cy + r.y2] };
  }
  if (kind === "t") {
    const n = node(key, "input", (n) => {
      n.type = "text";
      n.autocomplete = "off";
      n.spellcheck = false;
    });
    showFieldText(r);
    const name = r.slot === dialogSlot ? "Program name" : `Text field ${fieldNumber(d, r)}`;
    setAttributes(n, { "aria-label": r.password === 1 ? name + ", password" : name,
                       "aria-disabled": disabled(r) && "true", tabindex: disabled(r) ? "-1" : null });
    n.readOnly = disabled(r);
    return { n, box: [cx + r.x, cy + r.y, cx + r.x2, cy + r.y + r.height] };
  }
  // A label: its text as the font draws it, a line per "/n".
  const n = node(key, "p", (n) => n.append(document.createElement("span")));
  const lines = readText(r.text).split("\n").map((line) => line.trim().replace(/ +/g, " "));
  const text = lines.join("\n");
  if (n.firstChild.textContent !== text) n.firstChild.textContent = text;
  const scale = r.scale === 2 ? 2 : 1;
  const widest = Math.max(1, ...lines.map((line) => line.length));
  return { n, box: [cx + r.x, cy + r.y, cx + r.x + widest * (3 + 2 * scale), cy + r.y + 8 * scale * lines.length] };
}

// A text field's node holds its text as the desktop shows it: a password
// field's as stars.
function showFieldText(r) {
  const n = nodes.get("t" + r.slot);
  const value = readText(r.password === 1 ? "*".repeat(r.text.length) : r.text);
  if (n && n.value !== value) n.value = value;
}

// The place among its window's text fields, from 1: the fields have no
// captions, so they are named by their order.
function fieldNumber(d, field) {
  return d.textFields.filter((t) => live(t) && t.window === field.window && t.slot !== dialogSlot)
    .indexOf(field) + 1;
}

// Reading order: top to bottom, then left to right.
const byPlace = (a, b) => a.box[1] - b.box[1] || a.box[0] - b.box[0];
const around = (items) => [Math.min(...items.map((i) => i.box[0])), Math.min(...items.map((i) => i.box[1])),
                           Math.max(...items.map((i) => i.box[2])), Math.max(...items.map((i) => i.box[3]))];

// The window's widgets in reading order, each group frame holding the
// widgets whose place lies in it, radio buttons of one group number
// together in a radiogroup.
function windowContents(d, slot, origin) {
  const [cx, cy] = origin;
  const mine = (table) => d[table].filter((r) => live(r) && r.window === slot);
  const frames = mine("frames").map((f) => ({ f, box: [cx + f.x1 - 1, cy + f.y1 - 3, cx + f.x2, cy + f.y2], items: [] }));
  const top = [];
  const frameAt = (x, y) => frames.find(({ f }) => x >= f.x1 && x <= f.x2 && y >= f.y1 && y <= f.y2);
  const put = (x, y, item) => (frameAt(x, y)?.items ?? top).push(item);
  for (const [table, kind] of [["checkboxes", "c"], ["buttons", "b"], ["textFields", "t"], ["labels", "l"]])
    mine(table).forEach((r) => put(r.x ?? r.x1, r.y ?? r.y1, widgetItem(kind, r, d, origin)));
  const groups = new Map();
  mine("radios").forEach((r) => {
    const frame = frameAt(r.x, r.y);
    const key = `${frame ? frame.f.slot : 0}-${r.group}`;
    if (!groups.has(key)) groups.set(key, { frame, items: [] });
    groups.get(key).items.push(widgetItem("r", r, d, origin));
  });
  for (const [key, { frame, items }] of groups) {
    items.sort(byPlace);
    const n = node(`g${slot}-${key}`, "div", (n) => n.setAttribute("role", "radiogroup"));
    const box = around(items);
    fill(n, box, items);
    (frame ? frame.items : top).push({ n, box });
  }
  for (const frame of frames) {
    const n = node("f" + frame.f.slot, "div", (n) => n.setAttribute("role", "group"));
    setAttributes(n, { "aria-label": desktopName(frame.f.caption) || null });
    fill(n, frame.box, frame.items.sort(byPlace));
    top.push({ n, box: frame.box });
  }
  return top.sort(byPlace);
}

function windowItem(d, slot, depth) {
  const w = d.windows[slot - 1];
  const dialog = slot === d.loadWindow;
  const n = node("w" + slot + (dialog ? "d" : ""), "section", (n) => {
    n.tabIndex = 0;
    n.className = "window";
    if (dialog) n.setAttribute("role", "dialog");
  });
  const title = desktopName(w.title) || "untitled window";
  setAttributes(n, { "aria-label": title, "aria-description": slot === d.activeWindow ? "active window" : null });
  n.style.zIndex = String(40 - depth);
  const right = w.x1 + w.width, box = [w.x1, w.y1, right, w.y1 + w.height];
  const close = node("x" + slot, "button", (b) => {
    b.type = "button";
    b.className = "close";
  });
  setAttributes(close, { "aria-label": "Close " + title });
  fill(n, box, [{ n: close, box: [right - 12, w.y1 + 4, right - 4, w.y1 + 11] },
                ...windowContents(d, slot, [w.x1 + 3, w.y1 + 16])]);
  return { n, box };
}

function menuItem(d) {
  const menu = node("menu", "div", (n) => {
    n.setAttribute("role", "menu");
    n.setAttribute("aria-label", "Desktop menu");
    n.className = "menu";
    ["Refresh...", "Load", "Shut down"].forEach((text, i) => {
      const item = document.createElement("div");
      item.setAttribute("role", "menuitem");
      item.tabIndex = -1;
      item.dataset.item = String(i + 1);
      item.append(document.createElement("span"));
      item.firstChild.textContent = desktopName(text);
      n.append(item);
    });
  });
  return { n: menu, box: [d.menu.x, d.menu.y, d.menu.x + 60, d.menu.y + 30] };
}

function update(was, now) {
  const focused = tree.contains(document.activeElement) ? document.activeElement : null;
  const shown = windowsFrontToBack(now).map((slot, depth) => windowItem(now, slot, depth));
  fill(tree, wholeScreen, now.menu ? [menuItem(now), ...shown] : shown);
  for (const [key, n] of nodes) if (!n.isConnected) nodes.delete(key);
  if (focused && focused.isConnected && document.activeElement !== focused) focused.focus({ preventScroll: true });
  followFocus(was, now, focused);
}

// The tree's keyboard focus follows the desktop's, while the tree (or a
// control that works it) has the keyboard: into the menu when it opens; to
// the field being edited when that changes; from a field whose editing
// ended to its window; to the window that became active, unless the focus
// is in it already; to the front window when the menu it was in closed.
function followFocus(was, now, focused) {
  const held = focused || [menuButton, runButton].includes(document.activeElement);
  if (!held) return;
  const regionOf = (slot) => nodes.get("w" + slot) || nodes.get("w" + slot + "d");
  const edited = now.fieldHasFocus === 1 ? fieldNode(now) : null;
  const wasEdited = was && was.fieldHasFocus === 1 ? fieldNode(was) : null;
  let target = null;
  if (now.menu && !was?.menu) target = tree.querySelector(".menu [role=menuitem]");
  else if (edited && edited !== wasEdited) target = edited;
  else if (wasEdited && !edited && focused === wasEdited) target = regionOf(now.activeWindow) || null;
  else if (was && now.activeWindow !== was.activeWindow && regionOf(now.activeWindow)?.contains(focused) === false)
    target = regionOf(now.activeWindow);
  if (!target && focused && !focused.isConnected) target = regionOf(now.activeWindow) || tree.querySelector("section");
  if (target && target !== document.activeElement) target.focus({ preventScroll: true });
}

// The text field being edited, if it has a node.
function fieldNode(d) {
  const f = d.textFields[d.focusField - 1];
  return f && live(f) && f.window === d.activeWindow ? nodes.get("t" + f.slot) : null;
}


// ---- the desk arrives ------------------------------------------------------

const waiting = new Set();  // actions waiting for the desk to show something

// The module tells what changed of the desk; a key typed into a field
// changes its node's value alone.
border.on.desk = (json) => {
  const news = JSON.parse(json);
  if (!news.whole && !desk) return;  // news of a desk the page never had
  const was = news.whole ? null : desk;
  const now = withNews(was, news);
  desk = now;
  if (!running) return;
  if (was) changes(was, now).forEach(tell);
  const typed = was && typedOnly(was, news);
  if (typed) typed.forEach(showFieldText);
  else update(was, now);
  for (const wait of waiting) wait();
};

// The desktop starts (anew), shuts down or stops: a start's first desk
// is the tree's beginning, told as nothing new.
export function desktopState(state) {
  const wasRunning = running;
  running = state === "running";
  tree.hidden = !running;
  menuButton.disabled = runButton.disabled = !running;
  desk = null;
  fill(tree, wholeScreen, []);
  nodes.clear();
  if (wasRunning && state === "ended") tell("The desktop has shut down");
  if (wasRunning && state === "stopped") tell("The desktop stopped at start-up");
}

// Resolves true once the desk shows what `holds` asks of it, false after
// settleMs.
function deskShows(holds) {
  if (desk && holds(desk)) return Promise.resolve(true);
  return new Promise((resolve) => {
    const check = () => {
      if (!desk || !holds(desk)) return;
      finish(true);
    };
    const timer = setTimeout(() => finish(false), settleMs);
    function finish(result) {
      clearTimeout(timer);
      waiting.delete(check);
      resolve(result);
    }
    waiting.add(check);
  });
}

// Resolves once the desktop has taken everything handed to it and drawn
// it (the stage's idle mark), or after settleMs.
function desktopIdle() {
  return new Promise((resolve) => {
    const start = performance.now();
    const look = () => {
      if (stage.dataset.idle === "1" || performance.now() - start > settleMs) resolve();
      else requestAnimationFrame(look);
    };
    requestAnimationFrame(look);
  });
}

// ---- actions: what the person's mouse would do -----------------------------

// One action at a time, in the order they were asked for.
// The tree's node says while any is asked for and not yet done.
let actions = Promise.resolve();
let pending = 0;
function act(steps) {
  ++pending;
  tree.dataset.working = "1";
  actions = actions.then(() => (running ? steps() : undefined)).catch((error) => console.warn(error)).then(() => {
    if (--pending === 0) tree.dataset.working = "0";
  });
  return actions;
}

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function stagePoint([x, y]) {
  return border.stagePointFor(x, y);
}

// A click of `bit` at screen pixel `at`, the button held as a person's is.
async function click(at, bit = border.buttons.left) {
  const p = stagePoint(at);
  border.move(p);
  border.button(p, bit, true);
  await pause(holdMs);
  border.button(p, bit, false);
  await desktopIdle();
}

// A press at `from`, moved to `to`, released there: a drag.
async function drag(from, to) {
  const p = stagePoint(from), q = stagePoint(to);
  border.move(p);
  border.button(p, border.buttons.left, true);
  await pause(holdMs);
  border.move(q);
  await pause(holdMs);
  border.button(q, border.buttons.left, false);
  await desktopIdle();
}

// Brings window `slot` to the front with a press where nothing else
// answers; false when the mouse cannot reach it.
async function toFront(slot) {
  if (desk.activeWindow === slot) return true;
  const at = pressPlaces(desk, slot).front;
  const title = titleOf(desk, slot);
  if (!at) {
    tell(`${title} cannot be reached: other windows cover it`);
    return false;
  }
  await click(at);
  if (await deskShows((d) => d.activeWindow === slot)) return true;
  tell(`${title} did not come to the front`);
  return false;
}

// Presses widget `key` ("c1", "b4", ...) of window `slot`, the window
// brought to the front first, as a person's first click would do.
async function pressWidget(slot, key) {
  if (!(await toFront(slot))) return;
  const at = pressPlaces(desk, slot).widgets[key];
  if (!at) {
    tell("That cannot be reached with the mouse");
    return;
  }
  await click(at);
}

// Makes field `slot` the one being edited (a press into it), then types.
async function typeInto(windowSlot, fieldSlot, keys) {
  const edited = (d) => d.fieldHasFocus === 1 && d.focusField === fieldSlot && d.activeWindow === windowSlot;
  if (!edited(desk)) {
    await pressWidget(windowSlot, "t" + fieldSlot);
    if (!(await deskShows(edited))) return;
  }
  for (const [name, ctrl, alt, meta] of keys) border.key(name, ctrl, alt, meta);
  await desktopIdle();
}

async function moveWindow(slot, dx, dy) {
  if (!(await toFront(slot))) return;
  const at = pressPlaces(desk, slot).title;
  if (!at) return;
  const to = [Math.min(639, Math.max(0, at[0] + dx)), Math.min(349, Math.max(0, at[1] + dy))];
  await drag(at, to);
}

async function closeWindow(slot) {
  if (!(await toFront(slot))) return;
  await click(pressPlaces(desk, slot).close);
}

// The menu opens where the right button goes down; the corner keeps it
// off the windows' middles.
const menuAt = [16, 16];

async function openMenu() {
  if (desk.menu) return true;
  await click(menuAt, border.buttons.right);
  return deskShows((d) => d.menu !== null);
}

// Item 1 "Refresh...", 2 "Load", 3 "Shut down"; 0 closes the menu with a
// press on its edge, which chooses nothing.
async function chooseItem(item) {
  if (!desk.menu) return;
  const { x, y } = desk.menu;
  await click(item === 0 ? [x, y] : [x + 30, y + 6 + 8 * (item - 1)]);
}

menuButton.addEventListener("click", () => act(openMenu));
runButton.addEventListener("click", () => act(async () => {
  if (await openMenu()) await chooseItem(2);
}));

// ---- the person's keys and clicks on the tree --------------------------------

function windowOf(n) {
  const section = n.closest("section");
  return section ? Number(section.dataset.key.slice(1).replace("d", "")) : 0;
}

// Checkboxes and radio buttons take Space (and Enter), push buttons and
// the close box their click; a screen reader's own activation is a click.
tree.addEventListener("click", (event) => {
  const item = event.target.closest("[data-item]");
  const n = event.target.closest("[data-key]");
  if (!n || !desk) return;
  event.preventDefault();
  const key = n.dataset.key, slot = windowOf(n);
  if (item) act(() => chooseItem(Number(item.dataset.item)));
  else if (key.startsWith("x")) act(() => closeWindow(slot));
  else if (/^[cbr]\d/.test(key) && n.getAttribute("aria-disabled") !== "true") act(() => pressWidget(slot, key));
  else if (key.startsWith("w")) act(() => toFront(slot));
});

const arrows = { ArrowLeft: [-moveStep, 0], ArrowRight: [moveStep, 0], ArrowUp: [0, -moveStep], ArrowDown: [0, moveStep] };

tree.addEventListener("keydown", (event) => {
  const n = event.target.closest("[data-key]");
  if (!n || !desk || event.isComposing) return;
  const key = n.dataset.key, slot = windowOf(n);
  const item = event.target.closest("[role=menuitem]");
  if (item) return menuKey(event, item);
  if (key.startsWith("t")) return fieldKey(event, n, slot, Number(key.slice(1)));
  if (key.startsWith("w") && event.target === n) {
    if (arrows[event.key]) {
      event.preventDefault();
      act(() => moveWindow(slot, ...arrows[event.key]));
    } else if (event.key === "Enter" || event.key === " ") {
      event.preventDefault();
      act(() => toFront(slot));
    } else if (event.key === "Delete") {
      event.preventDefault();
      act(() => closeWindow(slot));
    }
    return;
  }
  if (/^[cr]\d/.test(key) && (event.key === " " || event.key === "Enter")) {
    event.preventDefault();
    if (n.getAttribute("aria-disabled") !== "true") act(() => pressWidget(slot, key));
  }
  if (key.startsWith("r") && arrows[event.key]) {
    event.preventDefault();
    const radios = [...n.parentElement.children].filter((r) => r.getAttribute("aria-disabled") !== "true");
    const next = radios[(radios.indexOf(n) + (arrows[event.key][0] + arrows[event.key][1] > 0 ? 1 : radios.length - 1)) % radios.length];
    if (next) {
      next.focus();
      act(() => pressWidget(slot, next.dataset.key));
    }
  }
});

function menuKey(event, item) {
  const items = [...item.parentElement.children];
  const at = items.indexOf(item);
  if (event.key === "ArrowDown" || event.key === "ArrowUp") {
    event.preventDefault();
    items[(at + (event.key === "ArrowDown" ? 1 : items.length - 1)) % items.length].focus();
  } else if (event.key === "Enter" || event.key === " ") {
    event.preventDefault();
    act(() => chooseItem(at + 1));
  } else if (event.key === "Escape") {
    event.preventDefault();
    act(() => chooseItem(0));
  }
}

// Keys in a text field go to the desktop's field, which a press makes the
// one being edited first; Tab leaves, as everywhere on the page.
function fieldKey(event, n, windowSlot, fieldSlot) {
  if (event.key === "Tab" || n.getAttribute("aria-disabled") === "true") return;
  const typed = event.key.length === 1 && !event.ctrlKey && !event.metaKey;
  if (!typed && !["Backspace", "Enter", "Escape"].includes(event.key)) return;
  event.preventDefault();
  const keys = [[event.key, event.ctrlKey, event.altKey, event.metaKey]];
  act(() => typeInto(windowSlot, fieldSlot, keys));
}

// Text the browser would put into a field (pasted, composed) goes to the
// desktop as typed keys instead.
tree.addEventListener("beforeinput", (event) => {
  const n = event.target.closest("[data-key^=t]");
  if (!n) return;
  event.preventDefault();
  if (event.inputType !== "insertText" && event.inputType !== "insertFromPaste") return;
  const text = event.data ?? event.dataTransfer?.getData("text/plain") ?? "";
  const slot = windowOf(n), field = Number(n.dataset.key.slice(1));
  act(() => typeInto(slot, field, Array.from(text, (c) => [c, false, false, false])));
});

// The tree lies exactly over the picture, or, while the picture is
// zoomed, over the whole picture as the zoomed view enlarges it, clipped
// to the part that shows: each node then lies over its widget as the
// zoomed picture shows it, and its focus ring keeps its width.
function cover() {
  const { scale, x, y } = zoomView();
  if (scale === 1) {
    for (const side of ["left", "top", "width", "height"]) tree.style[side] = screen.style[side];
    tree.style.clipPath = "";
    return;
  }
  const [left, top, width, height] = ["left", "top", "width", "height"].map((side) => parseFloat(screen.style[side]) || 0);
  tree.style.left = left + x + "px";
  tree.style.top = top + y + "px";
  tree.style.width = width * scale + "px";
  tree.style.height = height * scale + "px";
  tree.style.clipPath = `inset(${-y}px ${width * scale - width + x}px ${height * scale - height + y}px ${-x}px)`;
}
new MutationObserver(cover).observe(screen, { attributes: true, attributeFilter: ["style"] });
afterViewChange(cover);
cover();
