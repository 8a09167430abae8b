// Touch: a finger is not a mouse. A touch on the picture goes through
// these states, one gesture at a time:
//   pending    a finger is down; the pointer jumped there, no button yet;
//   tap        it lifted before moving or holding: a left press and
//              release where it touched;
//   pressing   it moved more than touchSlop: the left button went down
//              where it touched and stays there for dragPressMs, so a
//              window the press first brings to the front is then taken
//              by its title bar, as a mouse's press that waits;
//   dragging   then the pointer follows the finger until it lifts;
//   holding    it stayed touchHoldMs without moving: the right button went
//              down (the menu opens) and lets go when it lifts; the next
//              tap chooses;
//   twoFingers a second finger touched while pending: when one lifts, a
//              right press and release where the first touched;
//   pinching   a finger of the two moved: they zoom and pan the picture
//              (desk.pinch) and click nothing;
//   ending     after a gesture that a finger spoilt, until all have lifted.
//
// The gestures need no browser: what they do goes through `desk`
// ({ move(point), button(point, bit, down), pinch(a0, b0, a, b) }, a
// pinch given where the two fingers touched and where they are) and their
// timers through
// `clock` ({ after(ms, fn) -> timer, cancel(timer) }).
import { buttons } from "./border.js";

export const touchHoldMs = 500;  // as long as phones take for a long press
export const touchSlop = 10;     // CSS pixels a finger may wander and still tap
export const dragPressMs = 80;   // as long as a person's click holds the button

// What every finger machine shares: one gesture at a time in `touch`
// ({ state, fingers: Map id -> finger, timer, ... }), reaching the desktop
// through `desk` and time through `clock`.
export class FingerGesture {
  constructor(desk, clock) {
    this.desk = desk;
    this.clock = clock;
    this.touch = null;
  }

  // No gesture is under way.
  get idle() {
    return this.touch === null;
  }

  // What the gesture under way is (its state), or null.
  get state() {
    return this.touch && this.touch.state;
  }

  // The finger `id` is part of the gesture under way.
  follows(id) {
    return this.touch !== null && this.touch.fingers.has(id);
  }

  // A finger of the gesture lifted after what it did was done: the gesture
  // waits for the others, and is over when none is left.
  ending() {
    this.touch.state = "ending";
    if (this.touch.fingers.size === 0) this.touch = null;
  }

  // The browser took the touch back (a system gesture), or the page lost
  // the focus: the gesture is dropped, its timer with it. Whether it was
  // under way.
  drop() {
    if (this.touch === null) return false;
    this.clock.cancel(this.touch.timer);
    this.touch = null;
    return true;
  }
}

// touch: { state, fingers: Map id -> {start, at, moved}, start, last, timer }
export class Gestures extends FingerGesture {

  down(id, point) {
    const touch = this.touch;
    if (touch === null) {
      this.touch = { state: "pending", fingers: new Map([[id, { start: point, at: point, moved: false }]]), start: point,
                     last: point, timer: this.clock.after(touchHoldMs, () => this.held()) };
      this.desk.move(point);
      return;
    }
    // Another finger counts only while the first has done nothing yet; one
    // that touches during a drag or a long press is let be.
    if (touch.state !== "pending" && touch.state !== "twoFingers") return;
    touch.fingers.set(id, { start: point, at: point, moved: false });
    this.clock.cancel(touch.timer);
    touch.state = "twoFingers";
  }

  held() {
    const touch = this.touch;
    if (touch === null || touch.state !== "pending") return;
    touch.state = "holding";
    this.desk.button(touch.start, buttons.right, true);
  }

  move(id, point) {
    const touch = this.touch;
    const finger = touch && touch.fingers.get(id);
    if (!finger) return;
    if (Math.hypot(point[0] - finger.start[0], point[1] - finger.start[1]) > touchSlop) finger.moved = true;
    touch.last = point;
    finger.at = point;
    if (touch.state === "pending" && finger.moved) {
      this.clock.cancel(touch.timer);
      touch.state = "pressing";
      this.desk.button(touch.start, buttons.left, true);
      touch.timer = this.clock.after(dragPressMs, () => this.follow());
    }
    if (touch.state === "twoFingers" && finger.moved) touch.state = "pinching";
    if (touch.state === "pinching" && touch.fingers.size >= 2) {
      const [a, b] = touch.fingers.values();
      this.desk.pinch(a.start, b.start, a.at, b.at);
    }
    if (touch.state === "dragging" || touch.state === "holding") this.desk.move(point);
  }

  // The drag's press has lasted long enough: the pointer catches up.
  follow() {
    const touch = this.touch;
    if (touch === null || touch.state !== "pressing") return;
    touch.state = "dragging";
    this.desk.move(touch.last);
  }

  up(id, point) {
    const touch = this.touch;
    if (!this.follows(id)) return;
    touch.fingers.delete(id);
    const { left, right } = buttons;
    if (touch.state === "pending") {
      this.clock.cancel(touch.timer);
      this.desk.button(touch.start, left, true);
      this.desk.button(touch.start, left, false);
    }
    if (touch.state === "pressing" || touch.state === "dragging") {
      this.clock.cancel(touch.timer);
      this.desk.button(point, left, false);
    }
    if (touch.state === "holding") this.desk.button(point, right, false);
    if (touch.state === "twoFingers") {
      this.desk.button(touch.start, right, true);
      this.desk.button(touch.start, right, false);
    }
    this.ending();
  }
}
