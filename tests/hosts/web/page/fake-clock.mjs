// A clock whose time passes only when the test says so, for the page's
// gestures: now(), after(ms, fn) and cancel(timer) as the page's clock,
// and pass(ms), which runs the timers that fall due on the way.
export function fakeClock() {
  let now = 0, next = 1;
  const timers = new Map();  // id -> { at, fn }
  return {
    now: () => now,
    after(ms, fn) {
      timers.set(next, { at: now + ms, fn });
      return next++;
    },
    cancel(id) {
      timers.delete(id);
    },
    pass(ms) {
      const end = now + ms;
      for (;;) {
        const due = [...timers].filter(([, t]) => t.at <= end).sort((a, b) => a[1].at - b[1].at)[0];
        if (!due) break;
        timers.delete(due[0]);
        now = due[1].at;
        due[1].fn();
      }
      now = end;
    },
  };
}
