#include "hosts/common/showing.h"

#include <algorithm>

#include "hosts/common/pointer.h"

namespace hosts {

uint64_t PixelsVersion(PixelsWatch& watch) {
  if (machine::ScreenChanges() == watch.checkedChanges) return watch.version;
  watch.checkedChanges = machine::ScreenChanges();
  const machine::ScreenView pixels = machine::ScreenPixels();
  if (!std::equal(pixels.begin(), pixels.end(), watch.lastPixels.begin(), watch.lastPixels.end())) {
    watch.lastPixels.assign(pixels.begin(), pixels.end());
    ++watch.version;
  }
  return watch.version;
}

void FillPicture(std::span<uint32_t> picture, const std::array<uint32_t, 16>& colours, bool paintsPointer) {
  const machine::ScreenView pixels = machine::ScreenPixels();
  for (size_t i = 0; i < pixels.size(); ++i) picture[i] = colours[pixels[i] & 15];
  if (paintsPointer && machine::PointerVisible()) DrawPointer(picture, machine::PointerAt().x, machine::PointerAt().y);
}

Rows ChangedRows(std::span<const uint32_t> before, std::span<const uint32_t> after) {
  constexpr size_t kRow = machine::kScreenWidth;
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
