// The desk the page's accessibility tree mirrors: the state dump's tables
// and the globals that say what has the focus, and whether the context
// menu is open and where.
#include <algorithm>

#include "hosts/script/state_dump.h"
#include "hosts/web/web.h"
#include "machine/host.h"

namespace webhost {

namespace {

using nlohmann::json;

// The menu as the desktop draws it: a face of colour 7, 61 x 31 pixels,
// under a raised bevel (white top and left edges, dark-grey bottom and
// right edges, the top-right corner white), its three items in rows 5 to
// 26 and columns 6 to 52. It opens at the pointer, moved left and up as
// little as needed to lie wholly on the screen.
constexpr int kMenuWidth = 60, kMenuHeight = 30;
constexpr int kFace = 7, kLight = 15, kShadow = 8;
constexpr int kItemsTop = 5, kItemsRight = 56;

// The globals the page has no use for, which change at every poll.
constexpr const char* kRestless[] = {"mouseX", "mouseY", "leftDown", "rightDown", "lastKey", "clickedButton"};

}  // namespace

bool MenuShownAt(int x, int y) {
  if (machine::InTextMode() || x < 0 || y < 0 || x + kMenuWidth >= machine::kScreenWidth ||
      y + kMenuHeight >= machine::kScreenHeight)
    return false;
  const machine::ScreenView pixels = machine::ScreenPixels();
  auto is = [&](int px, int py, int colour) { return pixels[static_cast<size_t>(py * machine::kScreenWidth + px)] == colour; };
  for (int i = 0; i <= kMenuWidth; ++i)
    if (!is(x + i, y, kLight) || (i > 0 && !is(x + i, y + kMenuHeight, kShadow))) return false;
  for (int j = 0; j <= kMenuHeight; ++j)
    if (!is(x, y + j, kLight) || (j > 0 && !is(x + kMenuWidth, y + j, kShadow))) return false;
  // The face where no item is drawn: the rows above the items and the
  // columns right of them.
  for (int j = 1; j < kMenuHeight; ++j)
    for (int i = 1; i < kMenuWidth; ++i)
      if ((j < kItemsTop || i > kItemsRight) && !is(x + i, y + j, kFace)) return false;
  return true;
}

std::string DeskNews(DeskWatch& watch) {
  // The menu opens at the pointer of the poll that found the right button
  // down, and that poll's reading stays in the globals until the menu's own
  // first poll: where the screen changed then, the menu is looked for. The
  // globals come with the tables' dump, made only where the tables changed
  // or the menu may have opened (the right button is down).
  const bool wasOpen = watch.menuOpen;
  if (watch.menuOpen && !MenuShownAt(watch.menuX, watch.menuY)) watch.menuOpen = false;
  const uint64_t tables = hosts::TablesFingerprint();
  const bool rightDown = (machine::MouseButtons() & 2) != 0;
  if (tables == watch.tables && watch.menuOpen == wasOpen && !(rightDown && !watch.menuOpen) && !watch.told.empty())
    return "";
  watch.tables = tables;
  json state = hosts::StateJson("", 0);
  const json& globals = state["globals"];
  if (!watch.menuOpen && globals["rightDown"] == -1) {
    int x = std::clamp(globals["mouseX"].get<int>(), 0, machine::kScreenWidth - 1 - kMenuWidth);
    int y = std::clamp(globals["mouseY"].get<int>(), 0, machine::kScreenHeight - 1 - kMenuHeight);
    if (MenuShownAt(x, y)) watch.menuOpen = true, watch.menuX = x, watch.menuY = y;
  }
  json desk = globals;
  for (const char* name : kRestless) desk.erase(name);
  for (const char* table : {"windows", "buttons", "checkboxes", "radios", "frames", "labels", "textFields"})
    desk[table] = std::move(state[table]);
  desk["menu"] = watch.menuOpen ? json{{"x", watch.menuX}, {"y", watch.menuY}} : json(nullptr);
  std::string text = desk.dump();
  if (text == watch.told) return "";
  watch.told = text;
  return text;
}

}  // namespace webhost
