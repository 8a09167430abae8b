// The touchpad without a browser: strokes, taps and two fingers in, the
// desktop's pointer moves and buttons out, the time on a clock the test
// turns.
import assert from "node:assert/strict";
import test from "node:test";
import { dragPressMs } from "../../../../src/hosts/web/page/touch.js";
import { tapDragMs, tapMs, Touchpad } from "../../../../src/hosts/web/page/touchpad.js";
import { fakeClock } from "./fake-clock.mjs";

// Steps: ["down", finger, x, y], ["move", finger, x, y], ["up", finger],
// ["wait", ms], ["stroke", finger, dx, dy, ms, moves] (a finger moving
// evenly by dx, dy CSS pixels over ms), ["place", x, y]. Returns what the
// desktop was given ("move x,y", "left down x,y", ...) and where the
// touchpad holds the pointer.
function play(steps, start = [320, 175]) {
  const given = [];
  const clock = fakeClock();
  const pad = new Touchpad({
    move: (p) => given.push(`move ${p}`),
    button: (p, bit, down) => given.push(`${bit === 1 ? "left" : "right"} ${down ? "down" : "up"} ${p}`),
  }, clock);
  pad.place(start);
  const at = new Map();  // finger -> where it is
  for (const [what, ...rest] of steps) {
    if (what === "wait") clock.pass(rest[0]);
    else if (what === "place") pad.place(rest);
    else if (what === "up") pad.up(rest[0]);
    else if (what === "stroke") {
      const [id, dx, dy, ms, moves] = rest, from = at.get(id);
      for (let i = 1; i <= moves; ++i) {
        clock.pass(ms / moves);
        at.set(id, [from[0] + dx * i / moves, from[1] + dy * i / moves]);
        pad.move(id, at.get(id));
      }
    } else {
      at.set(rest[0], [rest[1], rest[2]]);
      pad[what](rest[0], [rest[1], rest[2]]);
    }
  }
  return { given, pixel: pad.pixel, idle: pad.idle };
}

// A slow stroke: 2 CSS pixels each 50 ms, well below a slow finger's speed.
const slowly = (id, dx, dy) => ["stroke", id, dx, dy, 25 * Math.max(Math.abs(dx), Math.abs(dy)),
                                Math.max(Math.abs(dx), Math.abs(dy)) / 2];

test("slow strokes move the pointer a pixel for each 4 CSS pixels, whatever the stroke's length and way", () => {
  for (const [dx, dy] of [[4, 0], [-4, 0], [0, 8], [0, -12], [40, -20], [-200, 0]]) {
    const result = play([["down", 1, 100, 300], ["wait", 300], slowly(1, dx, dy), ["up", 1]]);
    assert.deepEqual(result.pixel, [320 + dx / 4, 175 + dy / 4], `a slow stroke by ${dx},${dy}`);
    assert.ok(result.given.every((g) => g.startsWith("move")), `a slow stroke by ${dx},${dy} pressed: ${result.given}`);
    assert.equal(result.given.at(-1), `move ${result.pixel}`, `the desktop's pointer after ${dx},${dy}`);
  }
});

test("a fast stroke crosses the screen; the pointer stops at the screen's edges", () => {
  const fast = play([["down", 1, 10, 300], ["stroke", 1, 200, 0, 150, 10], ["up", 1]], [0, 175]);
  assert.ok(fast.pixel[0] >= 400, `a fast stroke of 200 CSS pixels took the pointer only to ${fast.pixel}`);
  const slow = play([["down", 1, 10, 300], slowly(1, 200, 0), ["up", 1]], [0, 175]);
  assert.equal(slow.pixel[0], 50);
  for (const [dx, dy, want] of [[600, 0, [639, 175]], [-600, 0, [0, 175]], [0, 600, [320, 349]], [0, -600, [320, 0]]]) {
    const result = play([["down", 1, 100, 300], ["stroke", 1, dx, dy, 300, 10],
                         slowly(1, -Math.sign(dx) * 4, -Math.sign(dy) * 4), ["up", 1]]);
    const back = [want[0] - Math.sign(dx), want[1] - Math.sign(dy)];
    assert.deepEqual(result.pixel, back, `beyond the edge by ${dx},${dy}, then a pixel back`);
  }
});

const cases = [
  { name: "a tap clicks where the pointer is, not where the finger touched",
    steps: [["down", 1, 10, 400], ["wait", 100], ["up", 1]],
    given: ["left down 320,175", "left up 320,175"] },
  { name: "a touch held longer than a tap, without moving, does nothing",
    steps: [["down", 1, 10, 400], ["wait", tapMs + 1], ["up", 1]],
    given: [] },
  { name: "tap, then touch again and move: the left button drags from the pointer once its press has lasted",
    steps: [["down", 1, 10, 400], ["wait", 100], ["up", 1], ["wait", tapDragMs - 1], ["down", 1, 10, 400],
            ["stroke", 1, 2, 0, 50, 1], ["wait", dragPressMs - 51], ["wait", 1], slowly(1, 8, 0), ["up", 1]],
    // the stroke within the press moves the pointer half a pixel, which shows once the press has lasted
    given: ["left down 320,175", "left up 320,175", "left down 320,175", "move 321,175", "move 322,175",
            "move 323,175", "left up 323,175"] },
  { name: "two taps in a row are two clicks",
    steps: [["down", 1, 10, 400], ["wait", 100], ["up", 1], ["wait", 100], ["down", 1, 10, 400], ["wait", 100],
            ["up", 1]],
    given: ["left down 320,175", "left up 320,175", "left down 320,175", "left up 320,175"] },
  { name: "a touch later than tapDragMs after a tap moves the pointer again",
    steps: [["down", 1, 10, 400], ["wait", 100], ["up", 1], ["wait", tapDragMs + 1], ["down", 1, 10, 400],
            slowly(1, 4, 0), ["up", 1]],
    given: ["left down 320,175", "left up 320,175", "move 321,175"] },
  { name: "a two-finger tap is the right button where the pointer is",
    steps: [["down", 1, 10, 400], ["down", 2, 60, 400], ["wait", 100], ["up", 2], ["up", 1]],
    given: ["right down 320,175", "right up 320,175"] },
  { name: "two fingers that move click nothing and move no pointer",
    steps: [["down", 1, 10, 400], ["down", 2, 60, 400], ["stroke", 2, 40, 0, 100, 4], ["stroke", 1, 40, 0, 100, 4],
            ["up", 2], ["up", 1]],
    given: [] },
  { name: "the pointer goes on from where a mouse or a direct finger left it",
    steps: [["place", 17, 33], ["down", 1, 10, 400], slowly(1, -8, 4), ["up", 1]],
    given: ["move 16,34", "move 15,34"] },
  { name: "a finger that joins a stroke moves nothing; the first goes on",
    steps: [["down", 1, 10, 400], slowly(1, 12, 0), ["down", 2, 90, 400], slowly(2, 40, 0), slowly(1, 4, 0),
            ["up", 2], ["up", 1]],
    given: ["move 321,175", "move 322,175", "move 323,175", "move 324,175"] },
];

test("touchpad gestures give the desktop the presses a person means", () => {
  for (const { name, steps, given } of cases) {
    const result = play(steps);
    assert.deepEqual(result.given, given, name);
    assert.ok(result.idle, name + ": the gesture is over once every finger lifted");
  }
});
