// Screen regions: the few rectangles that hold where the pixels were written.
#include <algorithm>
#include <limits>

#include "machine/machine.h"

namespace machine {

namespace {

inline long long Area(const ScreenRect& r) { return static_cast<long long>(r.w) * r.h; }

ScreenRect Union(const ScreenRect& a, const ScreenRect& b) {
  const int l = std::min(a.x, b.x), t = std::min(a.y, b.y);
  const int r = std::max(a.x + a.w, b.x + b.w), bottom = std::max(a.y + a.h, b.y + b.h);
  return {l, t, r - l, bottom - t};
}

long long Overlap(const ScreenRect& a, const ScreenRect& b) {
  const int w = std::min(a.x + a.w, b.x + b.w) - std::max(a.x, b.x);
  const int h = std::min(a.y + a.h, b.y + b.h) - std::max(a.y, b.y);
  return w > 0 && h > 0 ? static_cast<long long>(w) * h : 0;
}

// Two rectangles join when the rectangle around both holds at most this
// many pixels beyond theirs, or no more than the two hold together: the
// glyphs of a line of text, a drag outline's side beside where it stood.
// Sides of one outline far apart stay apart.
constexpr long long kSmallWaste = 64;
inline bool WorthJoining(const ScreenRect& held, const ScreenRect& added, const ScreenRect& both) {
  const long long covered = Area(held) + Area(added) - Overlap(held, added);
  const long long waste = Area(both) - covered;
  return waste <= kSmallWaste || waste <= covered;
}

}  // namespace

ScreenRegion ScreenRegion::WholeScreen() {
  ScreenRegion whole;
  whole.Add({0, 0, kScreenWidth, kScreenHeight});
  return whole;
}

void ScreenRegion::AddElsewhere(ScreenRect r) {
  if (r.w <= 0 || r.h <= 0) return;
  size_t least = 0;
  long long leastGrowth = std::numeric_limits<long long>::max();
  for (size_t i = 0; i < count; ++i) {
    ScreenRect& held = rects[i];
    const ScreenRect both = Union(held, r);
    const long long growth = Area(both) - Area(held);
    if (growth == 0 || WorthJoining(held, r, both)) {  // already inside, or joined
      held = both;
      recent = i;
      return;
    }
    if (growth < leastGrowth) least = i, leastGrowth = growth;
  }
  if (count < rects.size()) {
    recent = count;
    rects[count++] = r;
    return;
  }
  rects[least] = Union(rects[least], r);
  recent = least;
}

}  // namespace machine
