// The desktop context menu, opened by the right button anywhere, and the
// load dialog behind its "Load" item.
#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>

#include "interact/interact.h"
#include "model/model.h"
#include "render/render.h"

namespace egadesk {

namespace {

// The menu covers (menuX, menuY)-(menuX + 60, menuY + 30), both corners
// included. It opens at the pointer, moved left and up as little as needed
// to lie wholly on the screen, so every item can be reached near the right
// and bottom edges too.
constexpr int kMenuWidth = 60, kMenuHeight = 30;
constexpr int kScreenRight = 639, kScreenBottom = 349;
constexpr int kMenuItems = 3;
constexpr std::array<std::string_view, kMenuItems + 1> kItemTexts = {"", "Refresh...", "Load", "Shut down"};
constexpr int kItemLeft = 5, kFirstItemTop = 5, kItemPitch = 8;
// Item n is selected while the pointer y lies strictly between
// menuY + 2 + 8(n - 1) and 8 rows further down.
constexpr int kFirstItemRow = 2;
constexpr int kFaceColour = 7, kItemColour = 0, kSelectedColour = 15;

enum MenuChoice { kNoChoice = 0, kRefresh = 1, kLoad = 2, kShutDown = 3 };

using ItemColours = std::array<int, kMenuItems + 1>;

// The load dialog.
constexpr std::string_view kDialogTitle = "Load program...";
constexpr int kDialogX = 80, kDialogY = 80, kDialogWidth = 105, kDialogHeight = 65;
constexpr int kProgramNameLength = 8;

// Draws the item texts over the old strokes, without clearing the face.
void DrawItems(int menuX, int menuY, const ItemColours& colours) {
  HideMouse();
  for (int item = 1; item <= kMenuItems; ++item)
    DrawText(kItemTexts[item], menuX + kItemLeft, menuY + kFirstItemTop + kItemPitch * (item - 1), colours[item], 1);
  ShowMouse();
}

bool PointerInsideMenu(int menuX, int menuY) {
  return g.mouseX > menuX && g.mouseX < menuX + kMenuWidth && g.mouseY > menuY && g.mouseY < menuY + kMenuHeight;
}

// The item under the pointer's row; 0 on the rows between items and at the
// top and bottom margins.
int ItemAtPointer(int menuY) {
  for (int item = 1; item <= kMenuItems; ++item) {
    int above = menuY + kFirstItemRow + kItemPitch * (item - 1);
    if (g.mouseY > above && g.mouseY < above + kItemPitch) return item;
  }
  return kNoChoice;
}

// Waits until the button that `down` follows is up again.
void WaitForRelease(const int16_t& down) {
  while (down == -1) PollMouse();
}

// The dialog's field is being edited: the dialog is open and in front.
bool DialogFieldTakesKeys() {
  return g.loadWindow != 0 && g.activeWindow == g.loadWindow && g.fieldHasFocus == 1 && g.focusField == kDialogSlot;
}

// The press that chose "Load" may last many polls. Swallowed like a press
// that chose nothing, it would otherwise reach the main loop and focus
// whatever lies under the pointer. The dialog is already drawn, so keys
// typed meanwhile go into its field; the key of the poll that finds both
// buttons up is left for the main loop's keyboard handler.
void HoldDialogUntilReleased() {
  while (g.leftDown == -1 || g.rightDown == -1) {
    if (!g.lastKey.empty() && DialogFieldTakesKeys()) HandleKeyboard();
    PollMouse();
  }
}

}  // namespace

// Turns: open (save the covered block, draw, keep its corner in the
// state); wait for the opening right button to come up; track the pointer,
// highlighting the item under it, until either button goes down; close
// (restore the block, the state says closed); act on the item chosen by
// that press. "Refresh..." returns at once, the press still
// down; "Shut down" never returns; "Load" opens the dialog and then swallows
// the press, as does a press that chose nothing.
void ContextMenu() {
  std::array<uint32_t, kMenuBufferElements> menuBuffer{};  // released on every way out, ShutDown included
  HideMouse();
  const int menuX = std::clamp<int>(g.mouseX, 0, kScreenRight - kMenuWidth);
  const int menuY = std::clamp<int>(g.mouseY, 0, kScreenBottom - kMenuHeight);
  const int right = menuX + kMenuWidth, bottom = menuY + kMenuHeight;
  SaveBlock(menuX, menuY, right, bottom, menuBuffer);
  FillBox(menuX, menuY, right, bottom, kFaceColour);
  DrawRaisedBevel(menuX, menuY, right, bottom);
  ItemColours colours{};
  colours.fill(kItemColour);
  DrawItems(menuX, menuY, colours);
  ShowMouse();
  g.menuOpen = 1, g.menuX = menuX, g.menuY = menuY;

  do PollMouse();  // the button that opened the menu never chooses
  while (g.rightDown != 0);

  int menuChoice = kNoChoice;
  do {
    menuChoice = kNoChoice;
    PollMouse();
    if (PointerInsideMenu(menuX, menuY)) {
      colours.fill(kItemColour);
      menuChoice = ItemAtPointer(menuY);
      if (menuChoice != kNoChoice) colours[menuChoice] = kSelectedColour;
      DrawItems(menuX, menuY, colours);
    }
  } while (g.leftDown != -1 && g.rightDown != -1);

  HideMouse();
  RestoreBlock(menuX, menuY, menuBuffer);
  g.menuOpen = 0;
  ShowMouse();
  PollMouse();

  if (menuChoice == kRefresh) {
    RedrawAll();
  } else if (menuChoice == kLoad) {
    OpenLoadDialog();
    HoldDialogUntilReleased();
  } else if (menuChoice == kShutDown) {
    ShutDown();
  } else {
    WaitForRelease(g.leftDown);
    WaitForRelease(g.rightDown);
  }
}

// The dialog comes up in front with its field taking keys (the caret shows
// it), so the name can be typed at once and Enter or RUN loads it. Choosing
// "Load" while it is open brings it back to the front, its name as typed.
void OpenLoadDialog() {
  const bool open = g.loadWindow != 0 && g.windowTable[g.loadWindow].inUse == kLive;
  if (!open) {
    int window = CreateWindow(-1, kDialogX, kDialogY, kDialogWidth, kDialogHeight, kYes, kDialogTitle);
    if (window == 0) {  // every window slot is taken
      ++g.loadsWithoutRoom;
      return;
    }
    AddTextField(10, 10, 90, 10, window, kYes, kNo, kDialogSlot, kProgramNameLength, "", kNo);
    AddButton(32, 25, 72, 40, window, 1, kYes, kDialogSlot, "RUN");  // single frame
    g.loadWindow = window;
  }
  g.activeWindow = g.loadWindow;
  g.fieldHasFocus = 1;
  g.focusField = kDialogSlot;
  RedrawAll();
  DrawTextField(kDialogSlot, 1);
}

}  // namespace egadesk
