#include "hosts/common/showing.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "hosts/common/pointer.h"

namespace hosts {

namespace {

constexpr size_t kRow = machine::kScreenWidth;

// Eight pixels at a time; the bytes lie in memory order, the first in the
// lowest bits.
inline uint64_t Eight(const uint8_t* p) {
  uint64_t word;
  std::memcpy(&word, p, sizeof word);
  return word;
}
static_assert(std::endian::native == std::endian::little);

// The first and the last of `n` pixels where two runs differ; they do somewhere.
size_t FirstDiffering(const uint8_t* a, const uint8_t* b, size_t n) {
  size_t i = 0;
  for (; i + 8 <= n; i += 8)
    if (const uint64_t d = Eight(a + i) ^ Eight(b + i)) return i + static_cast<size_t>(std::countr_zero(d)) / 8;
  while (a[i] == b[i]) ++i;
  return i;
}
size_t LastDiffering(const uint8_t* a, const uint8_t* b, size_t n) {
  size_t end = n;
  for (; end >= 8; end -= 8)
    if (const uint64_t d = Eight(a + end - 8) ^ Eight(b + end - 8))
      return end - 1 - static_cast<size_t>(std::countl_zero(d)) / 8;
  while (a[end - 1] == b[end - 1]) --end;
  return end - 1;
}

// Rows of `r` compared with the copy; where they differ the copy takes the
// screen's pixels. The rectangle around the pixels that differed, empty
// when none did. A row is searched from its right end only as far as the
// rightmost difference found so far, and copied from its first difference
// to there; copies that meet (whole rows one under the other) go as one.
machine::ScreenRect CopyDiffering(machine::ScreenRect r, const uint8_t* screen, uint8_t* copy) {
  const size_t w = static_cast<size_t>(r.w);
  size_t left = w, right = 0;  // columns of the rectangle
  int top = r.y + r.h, bottom = r.y - 1;
  size_t copyFrom = 0, copyTo = 0;  // offsets into the screen still to be copied
  auto copyWaiting = [&] { std::memcpy(copy + copyFrom, screen + copyFrom, copyTo - copyFrom); };
  for (int y = r.y; y < r.y + r.h; ++y) {
    const size_t start = static_cast<size_t>(y) * kRow + static_cast<size_t>(r.x);
    const uint8_t *from = screen + start, *to = copy + start;
    if (std::memcmp(from, to, w) == 0) continue;
    const size_t first = FirstDiffering(from, to, w);
    const size_t beyond = bottom < top ? first : std::max(first, right + 1);
    if (beyond < w && std::memcmp(from + beyond, to + beyond, w - beyond) != 0)
      right = beyond + LastDiffering(from + beyond, to + beyond, w - beyond);
    left = std::min(left, first), top = std::min(top, y), bottom = y;
    if (start + first != copyTo) copyWaiting(), copyFrom = start + first;
    copyTo = start + right + 1;
  }
  copyWaiting();
  if (bottom < top) return {};
  return {r.x + static_cast<int>(left), top, static_cast<int>(right - left + 1), bottom - top + 1};
}

}  // namespace

uint64_t PixelsVersion(PixelsWatch& watch) {
  const machine::ScreenRegion written = machine::TakeScreenWrites();
  const machine::ScreenView pixels = machine::ScreenPixels();
  if (watch.lastPixels.size() != pixels.size()) {  // nothing seen yet: all of it is new
    watch.lastPixels.assign(pixels.begin(), pixels.end());
    watch.changed = machine::ScreenRegion::WholeScreen();
    return ++watch.version;
  }
  if (written.Empty()) return watch.version;
  bool differed = false;
  for (const machine::ScreenRect& r : written.Rects()) {
    const machine::ScreenRect d = CopyDiffering(r, pixels.data(), watch.lastPixels.data());
    if (d.w <= 0 || d.h <= 0) continue;
    watch.changed.Add(d);
    differed = true;
  }
  if (differed) ++watch.version;
  return watch.version;
}

machine::ScreenRegion TakeChangedPixels(PixelsWatch& watch) {
  const machine::ScreenRegion changed = watch.changed;
  watch.changed.Clear();
  return changed;
}

namespace {

machine::ScreenRect PointerBox(int x, int y) {
  const int left = std::max(x, 0), top = std::max(y, 0);
  const int right = std::min(x + kPointerWidth, machine::kScreenWidth), bottom = std::min(y + kPointerHeight, machine::kScreenHeight);
  return {left, top, right - left, bottom - top};
}

void CopyRect(const machine::ScreenRect& r, const std::vector<uint8_t>& from, std::vector<uint8_t>& to) {
  for (int y = r.y; y < r.y + r.h; ++y) {
    const size_t start = static_cast<size_t>(y) * kRow + static_cast<size_t>(r.x);
    std::copy_n(from.begin() + static_cast<ptrdiff_t>(start), r.w, to.begin() + static_cast<ptrdiff_t>(start));
  }
}

}  // namespace

machine::ScreenRegion UpdateShown(ShownPicture& shown, PixelsWatch& watch, bool paintsPointer) {
  machine::ScreenRegion changed = TakeChangedPixels(watch);
  if (shown.pixels.size() != watch.lastPixels.size()) {
    shown.pixels = watch.lastPixels;
    shown.pointerLaid = false;
    changed = machine::ScreenRegion::WholeScreen();
  } else {
    for (const machine::ScreenRect& r : changed.Rects()) CopyRect(r, watch.lastPixels, shown.pixels);
  }
  if (shown.pointerLaid) {  // what lay under the pointer comes back
    const machine::ScreenRect under = PointerBox(shown.pointerX, shown.pointerY);
    CopyRect(under, watch.lastPixels, shown.pixels);
    changed.Add(under);
  }
  shown.pointerLaid = paintsPointer && machine::PointerVisible() && !shown.pixels.empty();
  if (shown.pointerLaid) {
    shown.pointerX = machine::PointerAt().x, shown.pointerY = machine::PointerAt().y;
    DrawPointer(std::span(shown.pixels), shown.pointerX, shown.pointerY);
    changed.Add(PointerBox(shown.pointerX, shown.pointerY));
  }
  return changed;
}

void FillPicture(std::span<uint32_t> picture, const std::array<uint32_t, 16>& colours, bool paintsPointer) {
  const machine::ScreenView pixels = machine::ScreenPixels();
  // The mask keeps the index within the 16 colours.
  for (size_t i = 0; i < pixels.size(); ++i) picture[i] = colours[pixels[i] & 15];
  if (paintsPointer && machine::PointerVisible()) DrawPointer(picture, machine::PointerAt().x, machine::PointerAt().y);
}

Rows ChangedRows(std::span<const uint32_t> before, std::span<const uint32_t> after) {
  auto same = [&](int row) {
    return std::equal(before.begin() + row * kRow, before.begin() + (row + 1) * kRow, after.begin() + row * kRow);
  };
  Rows rows{0, machine::kScreenHeight - 1};
  if (before.size() != after.size()) return rows;
  while (rows.first <= rows.last && same(rows.first)) ++rows.first;
  while (rows.last >= rows.first && same(rows.last)) --rows.last;
  return rows;
}

Rows TakeTurn(PictureTurns& turns) {
  Rows rows = ChangedRows(turns.shown, turns.filling);
  turns.shown.swap(turns.filling);
  turns.filling.resize(turns.shown.size());
  return rows;
}

}  // namespace hosts
