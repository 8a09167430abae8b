// What the accessibility tree reads off the desk, without a browser: the
// texts as the stroke font draws them, the windows' order on the screen,
// what changed from one desk to the next in words, and where on the screen
// a person would press to work each part of a window.

// The characters the font has glyphs for; it draws a-z as capitals and
// every other character as a blank cell.
const glyphs = new Set("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789?!.,:()*_");

// A text as the font draws it, its markup taken out: "/u" (underline) and
// "/c" with its two characters (colour) leave nothing, "//" is a slash,
// "/n" a new line, a slash before anything else (or last) a blank cell.
export function readText(text) {
  let out = "";
  for (let i = 0; i < text.length; ++i) {
    const c = text[i];
    if (c === "/") {
      const code = (text[i + 1] ?? "").toUpperCase();
      if (code === "C") i += 3;
      else if (code === "U") i += 1;
      else if (code === "/") out += "/", i += 1;
      else if (code === "N") out += "\n", i += 1;
      else out += " ";
      continue;
    }
    const upper = c >= "a" && c <= "z" ? c.toUpperCase() : c;
    out += glyphs.has(upper) ? upper : " ";
  }
  return out;
}

// A name as a person reads the text: the words the font draws, single
// blanks between them, lines joined.
export function desktopName(text) {
  return readText(text).split(/\s+/).filter(Boolean).join(" ");
}

const live = (record) => record.inUse === 1;
const noWindow = 21;
const titleOf = (title) => desktopName(title) || "untitled window";

// The windows front to back: the active window on top, then the others
// from the highest slot down, as the full repaint paints them.
export function windowsFrontToBack(d) {
  const open = d.windows.filter(live).map((w) => w.slot).sort((a, b) => b - a);
  const active = open.indexOf(d.activeWindow);
  if (active > 0) open.unshift(...open.splice(active, 1));
  return open;
}


// The desk's tables, each an array of its slots' items from slot 1.
const tables = ["windows", "buttons", "checkboxes", "radios", "frames", "labels", "textFields"];

// The desk `was` (null for none) as the module's news of it makes it: the
// globals when they changed, the items of the slots that changed. News
// with `whole` holds every part.
export function withNews(was, news) {
  const now = { ...(was ?? Object.fromEntries(tables.map((name) => [name, []]))), ...news.globals };
  for (const name of tables) {
    if (!news[name]) continue;
    const table = now[name] = now[name].slice();
    for (const item of news[name]) table[item.slot - 1] = item;
  }
  return now;
}

// The text fields of the news when their texts are all it changes from
// `was` (typing), else null.
export function typedOnly(was, news) {
  if (Object.keys(news).some((part) => part !== "textFields")) return null;
  const onlyText = (before, after) => before && Object.keys(after).every((k) => k === "text" || before[k] === after[k]);
  return news.textFields.every((t) => onlyText(was.textFields[t.slot - 1], t)) ? news.textFields : null;
}

// What changed from `was` to `now`, in the words a person would use.
export function changes(was, now) {
  const told = [];
  now.windows.forEach((w, i) => {
    const before = was.windows[i];
    if (w === before) return;  // the same item: the news left its slot as it was
    if (live(w) && (!live(before) || before.title !== w.title))
      told.push(`${w.slot === now.loadWindow ? "Dialog" : "Window"} ${titleOf(w.title)} opened`);
    else if (!live(w) && live(before)) told.push(`${titleOf(before.title)} closed`);
    else if (live(w) && (w.x1 !== before.x1 || w.y1 !== before.y1)) told.push(`${titleOf(w.title)} moved to ${w.x1}, ${w.y1}`);
  });
  if (now.activeWindow !== was.activeWindow) {
    if (now.activeWindow !== noWindow && live(now.windows[now.activeWindow - 1]))
      told.push(`${titleOf(now.windows[now.activeWindow - 1].title)} is the active window`);
    else told.push("No window is active");
  }
  now.checkboxes.forEach((c, i) => {
    if (live(c) && live(was.checkboxes[i]) && (c.checked === 1) !== (was.checkboxes[i].checked === 1))
      told.push(`${desktopName(c.caption)} ${c.checked === 1 ? "ticked" : "unticked"}`);
  });
  now.radios.forEach((r, i) => {
    if (live(r) && r.selected === 1 && was.radios[i].selected !== 1) told.push(`${desktopName(r.caption)} chosen`);
  });
  // The main loop's line ("Password is ..."), told each time it is written,
  // the same line again too; the font's words, as a person reads them.
  if (now.linesWritten !== was.linesWritten) told.push(desktopName(now.writtenLine));
  if (now.menu && !was.menu) told.push("Menu open: Refresh..., Load, Shut down");
  if (!now.menu && was.menu) told.push("Menu closed");
  return told;
}


// Whole-number screen places a press may land on: what the driver's
// pointer can reach.
const onScreen = ([x, y]) => x >= 0 && x <= 639 && y >= 0 && y <= 349;

// The pixels that work a widget of window `w` (its left and top L, T),
// as the desktop tests them: strict limits, so a checkbox answers from
// L + x + 1 to L + x + 7, and so on. Each as [x1, y1, x2, y2], included.
function hitAreas(desk, w) {
  const L = w.x1, T = w.y1;
  const mine = (table) => desk[table].filter((r) => live(r) && r.window === w.slot && r.enabled === 1);
  const areas = {};
  for (const c of mine("checkboxes")) areas["c" + c.slot] = [L + c.x + 1, T + c.y + 14, L + c.x + 7, T + c.y + 20];
  for (const r of mine("radios")) areas["r" + r.slot] = [L + r.x + 1, T + r.y + 16, L + r.x + 7, T + r.y + 22];
  for (const b of mine("buttons"))
    areas["b" + b.slot] = [L + b.x1 + 4, T + b.y1 + 16, L + b.x2 + 2, T + b.y2 + 16];
  for (const t of mine("textFields"))
    areas["t" + t.slot] = [L + t.x + 4, T + t.y + 17, L + t.x2 + 2, T + t.y + 25];
  return areas;
}

const inside = ([x, y], [x1, y1, x2, y2]) => x >= x1 && x <= x2 && y >= y1 && y <= y2;
const middle = ([x1, y1, x2, y2]) => [Math.floor((x1 + x2) / 2), Math.floor((y1 + y2) / 2)];

// Where a press works each part of window `slot`, or null where none can:
//   front    a press that brings the window to the front and does nothing
//            more however long it is held: strictly inside the window,
//            below its title bar, on no widget, outside the active window
//            (which keeps the focus for a press on it, edges included) and
//            in no window of a higher slot (the focus goes to the highest
//            slot under the pointer);
//   title    on the title bar, clear of the close box: a drag starts here;
//   close    the close box's middle;
//   widgets  "c1", "b4", ... the middle of each enabled widget's hit area,
//            where it lies within the window (a press outside it leaves
//            the window).
export function pressPlaces(desk, slot) {
  const w = desk.windows[slot - 1];
  const L = w.x1, T = w.y1, R = w.x1 + w.width, B = w.y1 + w.height;
  const inWindow = ([x, y]) => x >= L && x <= R && y >= T && y <= B;
  const areas = hitAreas(desk, w);
  const active = desk.activeWindow !== noWindow ? desk.windows[desk.activeWindow - 1] : null;
  const activeOpen = active && live(active) && active.slot !== slot;
  const higher = desk.windows.filter((o) => live(o) && o.slot > slot);
  const free = (p) => {
    const [x, y] = p;
    if (!onScreen(p) || !(x > L && x < R && y > T + 15 && y < B)) return false;
    if (Object.values(areas).some((a) => inside(p, a))) return false;
    if (activeOpen && x >= active.x1 && x <= active.x1 + active.width && y >= active.y1 && y <= active.y1 + active.height)
      return false;
    return !higher.some((o) => x > o.x1 && x < o.x1 + o.width && y > o.y1 && y < o.y1 + o.height);
  };
  let front = null;
  for (let y = T + 16; y < B && !front; y += 2) for (let x = L + 1; x < R && !front; x += 2) if (free([x, y])) front = [x, y];
  const closeBox = [R - 11, T + 5, R - 5, T + 10];
  // The title bar is T < y < T + 15 and L < x < R; its left part first.
  let title = null;
  for (let x = Math.max(L + 1, Math.min(L + 8, 639)); x < R && x <= 639 && !title; ++x)
    if (!inside([x, T + 7], closeBox) && onScreen([x, T + 7])) title = [x, T + 7];
  const closeAt = middle(closeBox);
  const widgets = {};
  for (const [key, area] of Object.entries(areas)) {
    const at = middle(area);
    if (onScreen(at) && inWindow(at)) widgets[key] = at;
  }
  return { front, title, close: onScreen(closeAt) ? closeAt : null, widgets };
}
