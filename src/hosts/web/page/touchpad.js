// The touchpad: a finger anywhere on the surface moves the desktop's
// pointer by its strokes, as on a laptop's touchpad, and clicks where the
// pointer is. A touch goes through these states:
//   tracking   one finger moves the pointer, faster the faster it strokes;
//              lifted quickly without moving (tapSlop), it was a tap: a
//              left press and release where the pointer is;
//   pressing   a finger touched again within tapDragMs of a tap: the left
//              button goes down where the pointer is and stays there for
//              dragPressMs, so the desktop takes what it pressed (a title
//              bar) before the pointer moves;
//   dragging   then the pointer follows the strokes with the button held
//              until the finger lifts (lifted at once, that was a second
//              click);
//   twoFingers a second finger touched while the first had not moved:
//              both lifting quickly without moving is a right press and
//              release where the pointer is (the menu); a finger that
//              joins a stroke or a drag is let be;
//   ending     after a gesture that a finger spoilt, until all have lifted.
//
// Nothing here needs a browser: the pointer goes to the desktop through
// `desk` ({ move(point), button(point, bit, down) }, points in screen
// pixels) and the time through `clock` ({ now(), after(ms, fn) -> timer,
// cancel(timer) }).
import { buttons } from "./border.js";
import { dragPressMs, FingerGesture } from "./touch.js";

export const tapMs = 250;      // as long as a touchpad's tap lasts
// CSS pixels a tapping finger may wander: under a millimetre, as a stroke
// of 4 CSS pixels already moves the pointer a pixel.
export const tapSlop = 3;
export const tapDragMs = 300;  // a touch this soon after a tap presses instead of moving

// Screen pixels per CSS pixel of the stroke at `speed` CSS pixels per ms:
// a slow stroke moves the pointer a pixel for 4 CSS pixels (about a
// millimetre) of the finger, so every pixel can be reached; a fast one
// crosses the screen in a stroke of half the phone's width.
export const slowGain = 0.25, fastGain = 2.5;
const slowSpeed = 0.05, fastSpeed = 1;  // CSS pixels per ms: 5 cm/s and 25 cm/s, about
export function pointerGain(speed) {
  const t = Math.min(1, Math.max(0, (speed - slowSpeed) / (fastSpeed - slowSpeed)));
  return slowGain + (fastGain - slowGain) * t;
}

const screenWidth = 640, screenHeight = 350;

// touch: { state, fingers: Map id -> {start, last, lastTime, moved}, startTime, timer }
export class Touchpad extends FingerGesture {
  constructor(desk, clock) {
    super(desk, clock);
    this.at = [screenWidth / 2, screenHeight / 2];  // the pointer, in screen pixels with fractions
    this.lastTap = -Infinity;
  }

  // The pointer's pixel.
  get pixel() {
    return [Math.floor(this.at[0]), Math.floor(this.at[1])];
  }

  // The pointer went to `pixel` by other means (a mouse, a finger on the
  // picture in the other mode).
  place(pixel) {
    if (this.touch === null) this.at = [pixel[0] + 0.5, pixel[1] + 0.5];
  }

  down(id, point) {
    const now = this.clock.now();
    const finger = { start: point, last: point, lastTime: now, moved: false };
    const touch = this.touch;
    if (touch === null) {
      const pressing = now - this.lastTap <= tapDragMs;
      this.touch = { state: pressing ? "pressing" : "tracking", fingers: new Map([[id, finger]]), startTime: now,
                     timer: null };
      if (pressing) {
        this.touch.pressedAt = this.pixel;
        this.desk.button(this.pixel, buttons.left, true);
        this.touch.timer = this.clock.after(dragPressMs, () => this.follow());
      }
      return;
    }
    // A second finger on a still first is the start of a two-finger tap;
    // one that joins a stroke or a drag is let be.
    const first = [...touch.fingers.values()][0];
    touch.fingers.set(id, finger);
    if (touch.state === "tracking" && !first.moved) touch.state = "twoFingers";
    else if (touch.state === "twoFingers") touch.state = "ending";
  }

  move(id, point) {
    const touch = this.touch;
    const finger = touch && touch.fingers.get(id);
    if (!finger) return;
    const now = this.clock.now();
    const dx = point[0] - finger.last[0], dy = point[1] - finger.last[1];
    const speed = Math.hypot(dx, dy) / Math.max(8, now - finger.lastTime);  // touches come at most each 8 ms
    finger.last = point;
    finger.lastTime = now;
    if (Math.hypot(point[0] - finger.start[0], point[1] - finger.start[1]) > tapSlop) finger.moved = true;
    if (touch.state === "twoFingers" && finger.moved) touch.state = "ending";
    if (touch.state === "ending" || touch.state === "twoFingers") return;
    if ([...touch.fingers.keys()][0] !== id) return;  // a finger that joined a stroke is let be
    const before = this.pixel, gain = pointerGain(speed);
    this.at = [Math.min(screenWidth - 0.001, Math.max(0, this.at[0] + dx * gain)),
               Math.min(screenHeight - 0.001, Math.max(0, this.at[1] + dy * gain))];
    const after = this.pixel;
    if (touch.state !== "pressing" && (after[0] !== before[0] || after[1] !== before[1])) this.desk.move(after);
  }

  // The drag's press has lasted long enough: the pointer catches up.
  follow() {
    const touch = this.touch;
    if (touch === null || touch.state !== "pressing") return;
    touch.state = "dragging";
    const [x, y] = this.pixel;
    if (x !== touch.pressedAt[0] || y !== touch.pressedAt[1]) this.desk.move([x, y]);
  }

  up(id) {
    const touch = this.touch;
    if (!this.follows(id)) return;
    const finger = touch.fingers.get(id);
    const first = [...touch.fingers.keys()][0] === id;
    touch.fingers.delete(id);
    if (!first && touch.state !== "twoFingers") return;  // one that was let be
    const quick = this.clock.now() - touch.startTime <= tapMs;
    const { left, right } = buttons;
    if (touch.state === "tracking" && quick && !finger.moved) {
      this.desk.button(this.pixel, left, true);
      this.desk.button(this.pixel, left, false);
      this.lastTap = this.clock.now();
    }
    if (touch.state === "pressing" || touch.state === "dragging") {
      this.clock.cancel(touch.timer);
      this.desk.button(this.pixel, left, false);
      this.lastTap = -Infinity;
    }
    if (touch.state === "twoFingers" && this.clock.now() - touch.startTime <= 2 * tapMs) {
      this.desk.button(this.pixel, right, true);
      this.desk.button(this.pixel, right, false);
    }
    this.ending();
  }
}
