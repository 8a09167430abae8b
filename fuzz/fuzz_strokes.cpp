// Fuzz target for the stroke interpreter and the stroke font: the bytes are
// a sequence of stroke-command strings, DrawText calls (any text, markup
// codes anywhere, at any position, colour and scale, the edges of the int
// range included) and raster operations at any position (off the screen,
// past the coordinate limits, not a number).
//
// Besides the sanitizers, each run checks that the screen holds colour
// numbers only, the pen stays within its limits, the pointer's hide and
// show calls pair up, and that the sequence draws the same pixels when it is
// played again from a copy at other addresses (the interpreter keeps what it
// parsed by the string's address, and libFuzzer hands over each input in a
// buffer that earlier inputs used).
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "support/invariants.h"
#include "machine/machine.h"
#include "render/render.h"
#include "services/state.h"

namespace {

constexpr int kLimit = machine::kCoordinateLimit;
constexpr int kIntMax = std::numeric_limits<int>::max(), kIntMin = std::numeric_limits<int>::min();
constexpr int kInts[] = {0,          1,          -1,         2,           3,           4,          15,
                         16,         255,        256,        320,         639,         640,        349,
                         350,        -640,       -350,       32767,       -32768,      65536,      kLimit - 1,
                         kLimit,     kLimit + 1, -kLimit,    -kLimit - 1, kIntMax,     kIntMin,    kIntMax - 5,
                         kIntMin + 5, kIntMax / 3, kIntMin / 3};
constexpr int kIntCount = sizeof kInts / sizeof kInts[0];
const double kDoubles[] = {std::numeric_limits<double>::quiet_NaN(),
                           std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity(),
                           0.5, 1.5, 2.5, -0.5, 639.5, 349.5, 1e9 + 0.5, -1e9 - 0.5, 2147483648.0, -2147483649.0,
                           1e300, -1e300, 4.9e-324, 1e15, 9007199254740993.0};
constexpr int kDoubleCount = sizeof kDoubles / sizeof kDoubles[0];

struct ByteReader {
  const uint8_t* data;
  size_t size, at = 0;
  bool Spent() const { return at >= size; }
  uint8_t Byte() { return at < size ? data[at++] : 0; }
  template <typename T>
  T Raw() {
    T value{};
    uint8_t bytes[sizeof(T)] = {};
    for (uint8_t& b : bytes) b = Byte();
    std::memcpy(&value, bytes, sizeof(T));
    return value;
  }
  // A value from the table of edges, or any value of the type.
  int Int() {
    const uint8_t pick = Byte();
    return pick < kIntCount ? kInts[pick] : pick < 128 ? pick - 64 : Raw<int32_t>();
  }
  double Double() {
    const uint8_t pick = Byte();
    if (pick < kDoubleCount) return kDoubles[pick];
    if (pick < kDoubleCount + kIntCount) return kInts[pick - kDoubleCount];
    return pick < 200 ? pick - 100 : Raw<double>();
  }
  std::string_view Text() {
    const size_t length = Byte();
    const size_t start = std::min(at, size);
    const size_t taken = std::min(length, size - start);
    at = start + taken;
    return {reinterpret_cast<const char*>(data + start), taken};
  }
};

enum Operation : uint8_t { kStrokes, kText, kLine, kBox, kFill, kCircle, kFlood, kOperations };

void Play(ByteReader b) {
  while (!b.Spent()) {
    switch (b.Byte() % kOperations) {
      case kStrokes: egadesk::DrawStrokes(b.Text()); break;
      case kText: {
        const int x = b.Int(), y = b.Int(), colour = b.Int(), scale = b.Int();
        egadesk::DrawText(b.Text(), x, y, colour, scale);
        break;
      }
      case kLine: {
        const double x1 = b.Double(), y1 = b.Double(), x2 = b.Double(), y2 = b.Double();
        egadesk::DrawLine(x1, y1, x2, y2, b.Double());
        break;
      }
      case kBox: {
        const double x1 = b.Double(), y1 = b.Double(), x2 = b.Double(), y2 = b.Double(), colour = b.Double();
        egadesk::DrawBox(x1, y1, x2, y2, colour, static_cast<int16_t>(b.Raw<uint16_t>()));
        break;
      }
      case kFill: {
        const double x1 = b.Double(), y1 = b.Double(), x2 = b.Double(), y2 = b.Double();
        egadesk::FillBox(x1, y1, x2, y2, b.Double());
        break;
      }
      case kCircle: {
        const double x = b.Double(), y = b.Double(), radius = b.Double();
        egadesk::DrawCircle(x, y, radius, b.Double());
        break;
      }
      case kFlood: {
        const double x = b.Double(), y = b.Double(), fill = b.Double();
        egadesk::FloodFill(x, y, fill, b.Double());
        break;
      }
    }
  }
}

machine::Machine start;

void CheckMachine() {
  const machine::Machine& m = machine::machine;
  fuzzsupport::AbortOnViolations(testsupport::Violations(testsupport::Moment::InPoll));  // colours, pointer
  fuzzsupport::Check(m.pen.colour >= 0 && m.pen.colour <= 15, "the pen's colour is a colour number");
  fuzzsupport::Check(m.pen.scale >= 1 && m.pen.scale <= 255, "the pen's scale is 1 to 255");
  fuzzsupport::Check(std::abs(m.pen.x) <= kLimit && std::abs(m.pen.y) <= kLimit, "the pen stays within the limits");
  fuzzsupport::Check(m.mouse.counter == start.mouse.counter, "every hide of the pointer is shown again");
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  machine::ResetMachine();
  egadesk::ResetState();
  egadesk::g.activeWindow = egadesk::NoWindow;  // an empty desktop: no window, no focus
  egadesk::SetGraphicsMode();
  egadesk::ShowMouse();
  start = machine::machine;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  machine::machine = start;
  Play(ByteReader{data, size});
  CheckMachine();
  const machine::Machine first = machine::machine;

  // The interpreter may keep what it parsed under this run's addresses; the
  // copy's strings lie elsewhere, with the same commands.
  const std::vector<uint8_t> copy(data, data + size);
  machine::machine = start;
  Play(ByteReader{copy.data(), copy.size()});
  fuzzsupport::Check(machine::machine.pixels == first.pixels, "played from a copy, the same pixels");
  fuzzsupport::Check(machine::machine.pen.x == first.pen.x && machine::machine.pen.y == first.pen.y &&
                         machine::machine.pen.colour == first.pen.colour && machine::machine.pen.scale == first.pen.scale,
                     "played from a copy, the same pen");
  return 0;
}
