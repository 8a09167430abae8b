#!/usr/bin/env bash
# What the window costs the processor while a person works it: egadesk on a
# virtual 1600 x 1200 display at its default size, driven by xdotool, each
# scene ten seconds, the process's own processor time from /proc over the
# wall time. Beside each scene its floor: egadesk-window-floor, a window of
# the same size that presents only the pixels the scene changes, straight
# on its window surface, driven by the same events. A measurement for the
# record, not a test.
#
#   scripts/pointer-cost.sh [EGADESK_BINARY [FLOOR_BINARY]]
#
# Scenes: at rest; the pointer moved over the desktop 50 times a second;
# the same over the open menu's items; a window dragged by its title bar
# (the outline follows); typing 10 keys a second into a text field.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
binary="$(realpath "${1:-$root/build/egadesk}")"
floor="$(realpath "${2:-$(dirname "$binary")/egadesk-window-floor}")"
work="$(mktemp -d)"
cp "$root"/examples/* "$work"/
display_number=$((90 + RANDOM % 100))
Xvfb ":$display_number" -screen 0 1600x1200x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=":$display_number"
desktop=
trap 'kill $desktop $xvfb 2>/dev/null; rm -rf "$work"' EXIT
sleep 1
# Starts a program in the work folder and waits for its window and its
# geometry (X, Y, WIDTH, HEIGHT).
start() {
  (cd "$work" && exec "$@") >/dev/null 2>&1 &
  desktop=$!
  local window=
  for _ in $(seq 150); do window="$(xdotool search --onlyvisible --pid $desktop 2>/dev/null | head -n 1 || true)"; [ -n "$window" ] && break; sleep 0.2; done
  eval "$(xdotool getwindowgeometry --shell "$window")"
  sleep 2
}
stop() { kill $desktop 2>/dev/null; wait $desktop 2>/dev/null || true; desktop=; }
# Display point of screen pixel (sx, sy): 640 columns across, 350 lines down.
at() { echo "$((X + (2 * $1 + 1) * WIDTH / 1280)) $((Y + (2 * $2 + 1) * HEIGHT / 700))"; }
ticks() { awk '{ print $14 + $15 }' "/proc/$desktop/stat"; }
measure() {  # NAME COMMAND...
  local name="$1" before after
  shift
  before="$(ticks)"
  local started="$(date +%s.%N)"
  "$@"
  after="$(ticks)"
  awk -v n="$name" -v t="$((after - before))" -v hz="$(getconf CLK_TCK)" -v s="$started" -v e="$(date +%s.%N)" \
    'BEGIN { printf "%-34s %5.1f%% of a core\n", n, 100 * t / hz / (e - s) }'
}
rest() { sleep 10; }
# The pointer moved 500 times, 50 a second, in one xdotool run (a process
# a move would not keep the pace), along a zigzag around (cx, cy).
wander() {
  local cx="$1" cy="$2" r="$3" i moves=()
  for i in $(seq 500); do
    moves+=(mousemove $(at $((cx + r * (i % 20 - 10) / 10)) $((cy + r * ((i / 20) % 2 * 2 - 1) * (i % 20 - 10) / 10))) sleep 0.02)
  done
  xdotool "${moves[@]}"
}
drag() {
  xdotool mousemove $(at 60 55); sleep 0.2; xdotool mousedown 1; sleep 0.2
  wander 150 120 60
  xdotool mouseup 1; sleep 0.5
}
typing() {
  xdotool mousemove $(at 50 180); xdotool click 1; sleep 0.2; xdotool click 1; sleep 0.2
  local i
  for i in $(seq 50); do xdotool key x; sleep 0.1; xdotool key BackSpace; sleep 0.1; done
}
menu() {
  xdotool mousemove $(at 500 200) click 3 sleep 0.3
  wander 530 213 18
  xdotool mousemove $(at 300 20) click 1 sleep 0.5
}
start "$binary"
echo "egadesk ${WIDTH}x${HEIGHT} on a 1600 x 1200 virtual display ($binary)"
measure "at rest" rest
measure "moving the pointer" wander 320 260 80
measure "moving over the open menu" menu
measure "dragging a window" drag
measure "typing" typing
stop
echo "the floor, the same scenes ($floor)"
for scene in moving menu drag typing; do
  start "$floor" $scene
  case $scene in
    moving) measure "moving the pointer" wander 320 260 80 ;;
    menu) measure "moving over the open menu" menu ;;
    drag) measure "dragging a window" drag ;;
    typing) measure "typing" typing ;;
  esac
  stop
done
