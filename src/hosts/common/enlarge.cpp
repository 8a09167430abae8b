#include "hosts/common/enlarge.h"

#include <algorithm>

namespace hosts {

namespace {

// SDL's bilinear stretch walks the source in 16.16 fixed point from the
// centre of the first destination pixel, and weighs with the 7 bits below
// the whole part. Destination pixels whose position falls before the first
// source pixel or past the second last take the edge pixel alone.
constexpr int kFixedOne = 1 << 16;
constexpr int kWeightBits = 7;

// The taps of one axis: `screen` picture pixels, repeated to `prescaled`,
// mixed down to `shown`.
std::vector<Tap> AxisTaps(int screen, int prescaled, int shown) {
  std::vector<Tap> taps(static_cast<size_t>(std::max(shown, 0)));
  if (shown <= 0 || prescaled < 2) return taps;
  const int factor = std::max(1, prescaled / screen);
  const long long step = (static_cast<long long>(prescaled) << 16) / shown;
  const long long start = ((step * (kFixedOne / 2) + 0x8000) >> 16) - kFixedOne / 2;
  auto picture = [&](long long prescaledIndex) { return static_cast<int>(std::min<long long>(prescaledIndex / factor, screen - 1)); };
  for (int i = 0; i < shown; ++i) {
    const long long at = start + step * i;
    Tap& t = taps[static_cast<size_t>(i)];
    if (at < 0) {
      t = {0, 0, 0};
    } else if (const long long index = at >> 16; index > prescaled - 2) {
      t = {screen - 1, screen - 1, 0};
    } else {
      t = {picture(index), picture(index + 1), static_cast<int>((at >> (16 - kWeightBits)) & (kWeightOne - 1))};
    }
  }
  return taps;
}

// The destination span [first, last] whose taps read any of picture pixels
// lo..hi; first > last when none does.
std::pair<int, int> AxisReach(const std::vector<Tap>& taps, int lo, int hi) {
  auto first = std::partition_point(taps.begin(), taps.end(), [&](const Tap& t) { return t.second < lo; });
  auto end = std::partition_point(taps.begin(), taps.end(), [&](const Tap& t) { return t.first <= hi; });
  return {static_cast<int>(first - taps.begin()), static_cast<int>(end - taps.begin()) - 1};
}

constexpr uint64_t kEvenLanes = 0x0000FFFF0000FFFFull;

// Two vertical mixes (each channel up to 255 x 128, in 16-bit lanes) mixed
// across and brought back to bytes. The two steps' fractions are kept until
// the end, as SDL's vector path keeps them: the 14 bits of both weights go
// in one shift.
inline uint32_t Across(uint64_t left, uint64_t right, int weight) {
  const uint64_t keep = static_cast<uint64_t>(kWeightOne - weight), take = static_cast<uint64_t>(weight);
  const uint64_t even = keep * (left & kEvenLanes) + take * (right & kEvenLanes);
  const uint64_t odd = keep * (left >> 16 & kEvenLanes) + take * (right >> 16 & kEvenLanes);
  constexpr int kShift = 2 * kWeightBits;
  return static_cast<uint32_t>((even >> kShift & 0xFF) | (odd >> kShift & 0xFF) << 8 | (even >> (32 + kShift) & 0xFF) << 16 |
                               (odd >> (32 + kShift) & 0xFF) << 24);
}

}  // namespace

Enlargement MakeEnlargement(Size destination, Size prescaled) {
  Enlargement e;
  e.size = destination;
  e.columns = AxisTaps(machine::kScreenWidth, prescaled.w, destination.w);
  e.rows = AxisTaps(machine::kScreenHeight, prescaled.h, destination.h);
  return e;
}

Rect Reach(const Enlargement& e, machine::ScreenRect r) {
  if (r.w <= 0 || r.h <= 0) return {};
  const auto [left, right] = AxisReach(e.columns, r.x, r.x + r.w - 1);
  const auto [top, bottom] = AxisReach(e.rows, r.y, r.y + r.h - 1);
  if (left > right || top > bottom) return {};
  return {left, top, right - left + 1, bottom - top + 1};
}

SpreadPalette Spread(const std::array<uint32_t, 16>& words) {
  SpreadPalette spread{};
  for (size_t i = 0; i < words.size(); ++i)
    for (int k = 0; k < 4; ++k) spread[i] |= static_cast<uint64_t>(words[i] >> 8 * k & 0xFF) << 16 * k;
  return spread;
}

void Enlarge(const Enlargement& e, std::span<const uint8_t> picture, const SpreadPalette& palette, Rect area,
             uint32_t* out, ptrdiff_t pitch) {
  area.w = std::min(area.x + area.w, e.size.w) - std::max(area.x, 0);
  area.h = std::min(area.y + area.h, e.size.h) - std::max(area.y, 0);
  area.x = std::max(area.x, 0), area.y = std::max(area.y, 0);
  if (area.w <= 0 || area.h <= 0) return;
  const auto columns = std::span(e.columns).subspan(static_cast<size_t>(area.x), static_cast<size_t>(area.w));
  const int lo = columns.front().first, hi = columns.back().second;
  std::array<uint64_t, machine::kScreenWidth> mixed;  // the row's vertical mix, picture columns lo..hi
  for (int y = area.y; y < area.y + area.h; ++y) {
    const Tap& row = e.rows[static_cast<size_t>(y)];
    const uint8_t* upper = picture.data() + static_cast<size_t>(row.first) * machine::kScreenWidth;
    const uint8_t* lower = picture.data() + static_cast<size_t>(row.second) * machine::kScreenWidth;
    const uint64_t keep = static_cast<uint64_t>(kWeightOne - row.weight), take = static_cast<uint64_t>(row.weight);
    for (int c = lo; c <= hi; ++c) mixed[static_cast<size_t>(c)] = keep * palette[upper[c] & 15] + take * palette[lower[c] & 15];
    uint32_t* to = out + y * pitch + area.x;
    for (const Tap& t : columns) *to++ = Across(mixed[static_cast<size_t>(t.first)], mixed[static_cast<size_t>(t.second)], t.weight);
  }
}

}  // namespace hosts
