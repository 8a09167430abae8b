/*
 * Turns host events into steps on a queue and drains them into the machine from the front.
 * Queueing only appends, while queuedButtons tracks the state the newest button step will leave.
 * ApplySteps does the handing over, so a move is mapped with the sizes passed in then, not those
 * at queueing.
 */
#include "hosts/common/input_queue.h"

#include "machine/host.h"

namespace hosts {

namespace {

void QueueButtons(InputQueue& queue, int buttons) {
  queue.queuedButtons = buttons;
  queue.steps.push_back(Step{Step::Buttons, {}, buttons, {}});
}

void MovePointer(InputQueue& queue, Point hostPoint, Size points, Size pixels) {
  Rect destination = DestinationRect(pixels);
  const machine::PointerLimits m = machine::PointerRange();
  Point p = MapPointer(hostPoint, points, pixels, destination, PointerRange{m.minX, m.maxX, m.minY, m.maxY});
  machine::HostMouseMove(p.x, p.y);
  queue.overPicture = OverPicture(hostPoint, points, pixels, destination);
}

}  // namespace

void QueueMove(InputQueue& queue, Point hostPoint) { queue.steps.push_back(Step{Step::Move, hostPoint, 0, {}}); }

void QueueButton(InputQueue& queue, Point hostPoint, int bit, bool down) {
  QueueMove(queue, hostPoint);
  // Each step carries the whole button state: with left (1) held, pressing right (2) queues 3, and
  // letting left go then queues 2.
  QueueButtons(queue, down ? queue.queuedButtons | bit : queue.queuedButtons & ~bit);
}

void ReleaseButtons(InputQueue& queue) {
  if (queue.queuedButtons != 0) QueueButtons(queue, 0);
}

void QueueKey(InputQueue& queue, PcKey key) { queue.steps.push_back(Step{Step::Key, {}, 0, key}); }

void QueueText(InputQueue& queue, std::string_view utf8) {
  for (char c : TextToCodePage437(utf8)) QueueKey(queue, PcKey{static_cast<uint8_t>(c), 0});
}

bool ApplySteps(InputQueue& queue, Clock::time_point now, Size points, Size pixels) {
  bool applied = false;
  while (!queue.steps.empty()) {
    const Step& s = queue.steps.front();
    if (s.kind == Step::Move) {
      MovePointer(queue, s.point, points, pixels);
    } else if (s.kind == Step::Key) {
      // The key stays at the front, so later moves and clicks wait too and keep their order.
      if (machine::KeyBufferFull()) break;
      machine::HostPushKey(s.key.character, s.key.scanCode);
    } else if (s.buttons != machine::MouseButtons()) {
      // Reached only when the state differs from the machine's; a step that matches is dropped
      // below without a hold.
      if (now - queue.lastButtonChange < kButtonHold) break;
      machine::HostMouseButtons(s.buttons);
      queue.lastButtonChange = now;
      queue.steps.pop_front();
      return true;
    }
    queue.steps.pop_front();
    applied = true;
  }
  return applied;
}

Clock::time_point NextStepDue(const InputQueue& queue) {
  if (queue.steps.empty()) return Clock::time_point::max();
  return queue.lastButtonChange + kButtonHold;
}

}  // namespace hosts
