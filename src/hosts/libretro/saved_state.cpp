/*
 * Writes the core's values and the session's recording as one text, and reads that text back. A
 * first line gives the length of the body, which holds one line for each value, a line
 * "recording", and then the recording to its end. DecodeState fills values of its own and hands
 * them over only once the layout has been accepted, so a refused state leaves the caller's
 * untouched. FrameTime derives the input clock from the frame number alone, so a loaded frame
 * number brings its time with it.
 */
#include "hosts/libretro/saved_state.h"

#include <charconv>
#include <sstream>
#include <vector>

#include "machine/host.h"

namespace retrohost {

namespace {

constexpr std::string_view kMagic = "egadesk libretro state 1 ";

using Ns = std::chrono::nanoseconds;

// Counted from the clock's epoch, as FrameTime's times are, so ReadValue can rebuild the time
// point from the number alone.
long long SinceStart(hosts::Clock::time_point t) {
  return std::chrono::duration_cast<Ns>(t.time_since_epoch()).count();
}

// The values' lines, each "NAME NUMBER...".
std::string ValueLines(const CoreValues& v) {
  std::ostringstream out;
  const Devices& d = v.devices;
  out << "frame " << v.frame << '\n'
      << "place " << d.place.x << ' ' << d.place.y << '\n'
      << "pointer " << d.pointerX << ' ' << d.pointerY << '\n'
      << "buttons " << d.buttons << '\n'
      << "keys " << d.keys.to_string() << '\n'
      << "callback " << (d.callbackKeys ? 1 : 0) << '\n'
      << "queued " << v.input.queuedButtons << ' ' << SinceStart(v.input.lastButtonChange) << '\n';
  // Steps still waiting in the queue are part of the state; their lines keep the queue's order,
  // which ReadValue restores by appending.
  for (const hosts::Step& s : v.input.steps)
    out << "step " << static_cast<int>(s.kind) << ' ' << s.point.x << ' ' << s.point.y << ' ' << s.buttons << ' '
        << int{s.key.character} << ' ' << int{s.key.scanCode} << '\n';
  return out.str();
}

// Takes one line off `rest`. Text without a newline gives false and leaves both views as they
// were, which DecodeState relies on after its loop.
bool ReadLine(std::string_view& rest, std::string_view& line) {
  size_t end = rest.find('\n');
  if (end == std::string_view::npos) return false;
  line = rest.substr(0, end);
  rest.remove_prefix(end + 1);
  return true;
}

// The numbers after a line's name; false unless there are exactly `count`.
bool Numbers(std::string_view text, std::vector<long long>& numbers, size_t count) {
  numbers.clear();
  while (!text.empty()) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    if (text.empty()) break;
    long long n = 0;
    // Stray text fails on the next turn: "4x" yields 4, then the x is no number. A number too
    // large for long long fails as well.
    auto [end, problem] = std::from_chars(text.data(), text.data() + text.size(), n);
    if (problem != std::errc()) return false;
    numbers.push_back(n);
    text.remove_prefix(static_cast<size_t>(end - text.data()));
  }
  return numbers.size() == count;
}

// Lines are known by name, so their order is free; a value whose line is absent keeps its default.
bool ReadValue(std::string_view line, CoreValues& v) {
  size_t space = line.find(' ');
  if (space == std::string_view::npos) return false;
  std::string_view name = line.substr(0, space), text = line.substr(space + 1);
  std::vector<long long> n;
  Devices& d = v.devices;
  if (name == "keys") {
    // Checked first because the bitset's constructor throws on other characters. The highest key
    // code comes first, as to_string writes it.
    if (text.size() != kPolledKeys || text.find_first_not_of("01") != std::string_view::npos) return false;
    d.keys = std::bitset<kPolledKeys>(std::string(text));
  } else if (name == "frame" && Numbers(text, n, 1) && n[0] >= 0) {
    v.frame = static_cast<uint64_t>(n[0]);
  } else if (name == "place" && Numbers(text, n, 2)) {
    d.place = {static_cast<int>(n[0]), static_cast<int>(n[1])};
  } else if (name == "pointer" && Numbers(text, n, 2)) {
    d.pointerX = static_cast<int>(n[0]), d.pointerY = static_cast<int>(n[1]);
  } else if (name == "buttons" && Numbers(text, n, 1)) {
    d.buttons = static_cast<int>(n[0]) & (hosts::kLeftBit | hosts::kRightBit);
  } else if (name == "callback" && Numbers(text, n, 1)) {
    d.callbackKeys = n[0] != 0;
  } else if (name == "queued" && Numbers(text, n, 2)) {
    v.input.queuedButtons = static_cast<int>(n[0]) & (hosts::kLeftBit | hosts::kRightBit);
    v.input.lastButtonChange = hosts::Clock::time_point(Ns(n[1]));
  } else if (name == "step" && Numbers(text, n, 6) && n[0] >= hosts::Step::Move && n[0] <= hosts::Step::Key) {
    // The kind was tested to lie from Move to Key before this cast.
    v.input.steps.push_back(hosts::Step{static_cast<hosts::Step::Kind>(n[0]),
                                        {static_cast<int>(n[1]), static_cast<int>(n[2])},
                                        static_cast<int>(n[3]) & (hosts::kLeftBit | hosts::kRightBit),
                                        {static_cast<uint8_t>(n[4]), static_cast<uint8_t>(n[5])}});
  } else {
    // Reached by an unknown name, but also by a known one with a wrong count of numbers or a value
    // out of range, such as "frame -1".
    return false;
  }
  return true;
}

}  // namespace

hosts::Clock::time_point FrameTime(uint64_t frame) {
  constexpr uint64_t kStart = kFramesPerSecond;  // a second before the first frame
  // Multiplying before dividing keeps rounding from adding up over the frames: frame 0 is exactly
  // one second, and frame kFramesPerSecond exactly two.
  return hosts::Clock::time_point(Ns((frame + kStart) * 1000000000ULL / kFramesPerSecond));
}

std::string EncodeState(const CoreValues& values, std::string_view recording) {
  std::string body = ValueLines(values) + "recording\n" + std::string(recording);
  // The length counts the body alone, without this first line.
  return std::string(kMagic) + std::to_string(body.size()) + '\n' + body;
}

hosts::Error DecodeState(std::span<const uint8_t> bytes, CoreValues& values, std::string& recording) {
  using hosts::Error;
  std::string_view rest(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  std::string_view line;
  size_t length = 0;
  if (!rest.starts_with(kMagic) || !ReadLine(rest, line)) return Error("not a state of this core");
  line.remove_prefix(kMagic.size());
  auto [end, problem] = std::from_chars(line.data(), line.data() + line.size(), length);
  // The number must fill the rest of the line, and the body it promises must be there in full.
  if (problem != std::errc() || end != line.data() + line.size() || length > rest.size())
    return Error("the state is cut short");
  // Cuts off the zeros retro_serialize fills the front end's buffer with, which would otherwise
  // end up in the recording.
  rest = rest.substr(0, length);
  CoreValues read;
  while (ReadLine(rest, line) && line != "recording") {
    if (!ReadValue(line, read))
      return Error("the state holds a line the core does not know: " + machine::PrintableWord(line));
  }
  // If the lines ran out, `line` still holds the last value's line, or the first line's number if
  // there was none, and so differs from "recording".
  if (line != "recording") return Error("the state holds no recording");
  values = std::move(read);
  recording = std::string(rest);
  return Error();
}

}  // namespace retrohost
