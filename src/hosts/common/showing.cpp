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

void FillPicture(std::span<uint32_t> picture, const std::array<uint32_t, 16>& colours) {
  const machine::ScreenView pixels = machine::ScreenPixels();
  for (size_t i = 0; i < pixels.size(); ++i) picture[i] = colours[pixels[i] & 15];
  if (machine::PointerVisible()) DrawPointer(picture, machine::PointerAt().x, machine::PointerAt().y);
}

}  // namespace hosts
