// What the accessibility tree reads off the desk, without a browser: texts
// as the stroke font draws them, where a press works a window, and the
// desk the module's news makes.
import assert from "node:assert/strict";
import test from "node:test";
import { changes, desktopName, pressPlaces, readText, typedOnly, windowsFrontToBack, withNews } from "../../../../src/hosts/web/page/desk-words.js";

test("a text reads as the font draws it: capitals, its markup gone, blanks for what has no glyph", () => {
  const cases = [
    ["/uUnderlined/u /c09C/c10o/c11l/c12o/c13r/c14f/c15u/c01l", "UNDERLINED COLORFUL"],
    ["ab", "AB"], ["Load program...", "LOAD PROGRAM..."],
    ["a//b", "A/B"], ["AB/nCD", "AB\nCD"], ["/NX", "\nX"],
    ["/xb", " XB"], ["ends in /", "ENDS IN  "], ["/c5", ""], ["/c", ""], ["x/c1", "X"],
    ["a-b \"c\" ;<=>@[\\]^`{}~", "A B  C               "],
    ["?!.,:()*_", "?!.,:()*_"], ["\u00e9t\u00e9", " T "],
  ];
  for (const [text, read] of cases) assert.equal(readText(text), read, JSON.stringify(text));
  assert.equal(desktopName("  /uBig/u   weird/nfont "), "BIG WEIRD FONT");
  assert.equal(desktopName("/c12"), "");
});

// A desk of windows given as [slot, x1, y1, width, height], the rest of
// the tables empty unless given.
function deskOf(windows, activeWindow, tables = {}) {
  const slots = Array.from({ length: 21 }, (_, i) => ({ slot: i + 1, inUse: 0, title: "", x1: 0, y1: 0, width: 0, height: 0 }));
  for (const [slot, x1, y1, width, height] of windows) Object.assign(slots[slot - 1], { inUse: 1, x1, y1, width, height });
  return { windows: slots, activeWindow, checkboxes: [], radios: [], buttons: [], textFields: [], ...tables };
}

test("a press that brings a window to the front lands where only that window answers", () => {
  // Window 2 lies wholly under window 5: the focus goes to the highest
  // slot under the pointer, so no press reaches it.
  assert.equal(pressPlaces(deskOf([[2, 100, 100, 50, 40], [5, 90, 90, 80, 70]], 21), 2).front, null);
  // Window 5 is active and covers the top of window 2: a press there stays
  // with window 5, edges included, so the press lands below its bottom edge.
  const front = pressPlaces(deskOf([[2, 100, 100, 100, 100], [5, 0, 0, 300, 150]], 5), 2).front;
  assert.ok(front[1] > 150 && front[0] > 100 && front[0] < 200 && front[1] < 200, `front at ${front}`);
  // Not on an enabled widget's hit area, which would act on a held press.
  const box = { slot: 1, window: 3, inUse: 1, enabled: 1, x: -2, y: 0, checked: -2 };
  const onBox = pressPlaces(deskOf([[3, 10, 10, 20, 30]], 21, { checkboxes: [box] }), 3);
  assert.ok(onBox.front && !(onBox.front[0] <= 15 && onBox.front[1] >= 24 && onBox.front[1] <= 30),
            `front at ${onBox.front}, on the checkbox`);
});

test("widgets, the title bar and the close box are pressed within the window and on the screen", () => {
  const inside = { slot: 1, window: 1, inUse: 1, enabled: 1, x: 10, y: 10, checked: -2 };
  const outside = { ...inside, slot: 2, x: 200 };
  const off = { ...inside, slot: 3, enabled: -2 };
  const places = pressPlaces(deskOf([[1, 50, 50, 100, 80]], 1, { checkboxes: [inside, outside, off] }), 1);
  assert.deepEqual(places.widgets, { c1: [64, 77] }, "the hit area's middle; none outside the window or disabled");
  assert.deepEqual(places.close, [142, 57]);
  assert.deepEqual(places.title, [58, 57]);
  // A window whose close box lies past the screen's right edge is closed by
  // no press; its title bar is still pressed on the screen.
  const right = pressPlaces(deskOf([[1, 600, 50, 100, 80]], 1), 1);
  assert.equal(right.close, null);
  assert.deepEqual(right.title, [608, 57]);
});

test("windows stack as the full repaint paints them: the active one on top, then from the highest slot down", () => {
  const three = [[2, 0, 0, 9, 9], [5, 0, 0, 9, 9], [9, 0, 0, 9, 9]];
  assert.deepEqual(windowsFrontToBack(deskOf(three, 2)), [2, 9, 5]);
  assert.deepEqual(windowsFrontToBack(deskOf(three, 21)), [9, 5, 2], "no window active");
  assert.deepEqual(windowsFrontToBack(deskOf(three, 4)), [9, 5, 2], "the active slot holds no window");
});

test("what changed is told as a person would say it", () => {
  const base = () => {
    const d = deskOf([[1, 10, 10, 50, 50], [2, 100, 10, 50, 50]], 1, {
      checkboxes: [{ slot: 1, window: 1, inUse: 1, caption: "/uTick/u me", checked: -2 }],
      radios: [{ slot: 1, window: 2, inUse: 1, caption: "Yes", selected: 1 },
               { slot: 2, window: 2, inUse: 1, caption: "No", selected: -2 }],
    });
    d.windows[0].title = "One";
    d.windows[1].title = "Two";
    d.loadWindow = 0;
    d.menu = null;
    d.writtenLine = "Password is a/b";
    d.linesWritten = 3;
    return d;
  };
  const cases = [
    ["nothing", () => {}, []],
    ["a box ticked", (d) => { d.checkboxes[0].checked = 1; }, ["TICK ME ticked"]],
    ["a radio chosen, the other cleared", (d) => { d.radios[0].selected = -2; d.radios[1].selected = 1; }, ["NO chosen"]],
    ["a window to the front", (d) => { d.activeWindow = 2; }, ["TWO is the active window"]],
    ["closed", (d) => { d.windows[0].inUse = -2; d.windows[0].title = ""; d.activeWindow = 21; },
     ["ONE closed", "No window is active"]],
    ["moved", (d) => { d.windows[1].x1 = 108; }, ["TWO moved to 108, 10"]],
    ["a program's window in a free slot", (d) => { Object.assign(d.windows[6], { inUse: 1, title: "Hello" }); },
     ["Window HELLO opened"]],
    ["the dialog", (d) => { Object.assign(d.windows[2], { inUse: 1, title: "Load program..." }); d.loadWindow = 3; },
     ["Dialog LOAD PROGRAM... opened"]],
    ["the menu", (d) => { d.menu = { x: 5, y: 5 }; }, ["Menu open: Refresh..., Load, Shut down"]],
    ["a line written", (d) => { d.writtenLine = "Password is /uq/u"; d.linesWritten = 4; }, ["PASSWORD IS Q"]],
    ["the same line written again", (d) => { d.linesWritten = 4; }, ["PASSWORD IS A B"]],
  ];
  for (const [what, change, told] of cases) {
    const now = base();
    change(now);
    assert.deepEqual(changes(base(), now), told, what);
  }
  const open = base();
  open.menu = { x: 5, y: 5 };
  assert.deepEqual(changes(open, base()), ["Menu closed"]);
});

// News as the module tells it: the whole desk first, then the parts that
// changed, down to the slot.
test("the module's news makes the desk: the parts told replace their own, the rest stay as they were", () => {
  const field = (slot, text, more = {}) => ({ slot, inUse: 1, window: 4, password: -2, enabled: 1, text, ...more });
  const tables = { windows: [{ slot: 1, inUse: 1, title: "One" }], buttons: [], checkboxes: [], radios: [],
                   frames: [], labels: [], textFields: [field(1, "a"), field(2, "b")] };
  const first = withNews(null, { whole: true, globals: { activeWindow: 1, menu: null }, ...tables });
  assert.deepEqual(first, { activeWindow: 1, menu: null, ...tables });
  const typed = { textFields: [field(2, "bc")] };
  const now = withNews(first, typed);
  assert.equal(now.textFields[1].text, "bc");
  assert.equal(first.textFields[1].text, "b", "the desk before stays as it was");
  assert.equal(now.textFields[0], first.textFields[0], "a slot not told is the same item");
  assert.equal(now.windows, first.windows, "a table not told is the same table");
  assert.deepEqual(withNews(now, { globals: { activeWindow: 21, menu: { x: 1, y: 2 } } }).menu, { x: 1, y: 2 });

  // Only news that changes nothing but the texts of fields is typing.
  const cases = [
    ["a key typed", typed, typed.textFields],
    ["two fields' texts", { textFields: [field(1, "x"), field(2, "y")] }, [field(1, "x"), field(2, "y")]],
    ["a field disabled as well", { textFields: [field(2, "bc", { enabled: -2 })] }, null],
    ["a field that was never there", { textFields: [field(3, "z")] }, null],
    ["the focus with it", { ...typed, globals: { activeWindow: 1, menu: null } }, null],
    ["a window", { windows: [{ slot: 1, inUse: 1, title: "Two" }] }, null],
  ];
  for (const [what, news, fields] of cases) assert.deepEqual(typedOnly(first, news), fields, what);
});
