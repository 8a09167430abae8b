// The touch gestures without a browser: fingers in, the desktop's moves
// and button presses out, the timers on a clock the test turns.
import assert from "node:assert/strict";
import test from "node:test";
import { dragPressMs, Gestures, touchHoldMs } from "../../../../src/hosts/web/page/touch.js";
import { fakeClock } from "./fake-clock.mjs";

// Plays `steps` ([what, finger, x, y] or ["wait", ms] or ["drop"]) and
// returns what the desktop was given: "move x,y", "left down x,y", ...
function play(steps) {
  const given = [];
  const clock = fakeClock();
  const gestures = new Gestures({
    move: (p) => given.push(`move ${p}`),
    button: (p, bit, down) => given.push(`${bit === 1 ? "left" : "right"} ${down ? "down" : "up"} ${p}`),
    pinch: (a0, b0, a, b) => given.push(`pinch ${a0} ${b0} to ${a} ${b}`),
  }, clock);
  for (const [what, ...rest] of steps) {
    if (what === "wait") clock.pass(rest[0]);
    else if (what === "drop") gestures.drop();
    else gestures[what](rest[0], [rest[1], rest[2]]);
  }
  return { given, idle: gestures.idle };
}

const cases = [
  { name: "a tap clicks where the finger touched",
    steps: [["down", 1, 100, 50], ["wait", 100], ["up", 1, 101, 51]],
    given: ["move 100,50", "left down 100,50", "left up 100,50"] },
  { name: "a finger that wanders within the slop still taps where it touched",
    steps: [["down", 1, 100, 50], ["move", 1, 106, 58], ["up", 1, 106, 58]],
    given: ["move 100,50", "left down 100,50", "left up 100,50"] },
  { name: "a drag presses where it touched, holds, then the pointer follows and lets go where it lifted",
    steps: [["down", 1, 100, 50], ["move", 1, 120, 50], ["move", 1, 130, 50], ["wait", dragPressMs],
            ["move", 1, 140, 60], ["up", 1, 150, 60]],
    given: ["move 100,50", "left down 100,50", "move 130,50", "move 140,60", "left up 150,60"] },
  { name: "a drag that lifts before its press has lasted lets go where it lifted, without moving first",
    steps: [["down", 1, 100, 50], ["move", 1, 120, 50], ["up", 1, 125, 50], ["wait", 1000]],
    given: ["move 100,50", "left down 100,50", "left up 125,50"] },
  { name: "a long press holds the right button, follows the finger and lets go where it lifted",
    steps: [["down", 1, 100, 50], ["wait", touchHoldMs - 1], ["move", 1, 103, 50], ["wait", 1],
            ["move", 1, 100, 80], ["up", 1, 100, 90]],
    given: ["move 100,50", "right down 100,50", "move 100,80", "right up 100,90"] },
  { name: "two fingers click the right button where the first touched, once",
    steps: [["down", 1, 100, 50], ["down", 2, 200, 60], ["wait", touchHoldMs], ["up", 2, 200, 60],
            ["up", 1, 100, 50]],
    given: ["move 100,50", "right down 100,50", "right up 100,50"] },
  { name: "a pinch is no click: it gives where both fingers touched and are, for each move after the slop",
    steps: [["down", 1, 100, 50], ["down", 2, 200, 60], ["move", 2, 205, 60], ["move", 2, 260, 60],
            ["move", 1, 90, 40], ["up", 2, 260, 60], ["move", 1, 50, 40], ["up", 1, 100, 50]],
    given: ["move 100,50", "pinch 100,50 200,60 to 100,50 260,60", "pinch 100,50 200,60 to 90,40 260,60"] },
  { name: "a finger that touches during a drag is let be",
    steps: [["down", 1, 100, 50], ["move", 1, 120, 50], ["wait", dragPressMs], ["down", 2, 300, 90],
            ["move", 2, 310, 90], ["up", 2, 310, 90], ["up", 1, 130, 50]],
    given: ["move 100,50", "left down 100,50", "move 120,50", "left up 130,50"] },
  { name: "a dropped gesture does nothing more, and its timer does not cut the next one short",
    steps: [["down", 1, 100, 50], ["wait", touchHoldMs - 100], ["drop"], ["down", 2, 10, 10],
            ["wait", 200], ["up", 2, 10, 10], ["up", 1, 100, 50]],
    given: ["move 100,50", "move 10,10", "left down 10,10", "left up 10,10"] },
];

test("touch gestures give the desktop the presses a person means", () => {
  for (const { name, steps, given } of cases) {
    const result = play(steps);
    assert.deepEqual(result.given, given, name);
    assert.ok(result.idle, name + ": the gesture is over once every finger lifted");
  }
});
