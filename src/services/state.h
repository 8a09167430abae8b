// All of the system's state in one record: the globals of start-up and the polls, the window
// and widget tables, the keyboard focus, the drag outline and the program
// lines. `g` is the one instance; ResetState() empties it as start-up does.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

#include "services/services.h"

namespace egadesk {

// Capacities. Slot 0 of every table exists and is never used.
constexpr int kWindowSlots = 20;   // slots 1..20 hold windows
constexpr int NoWindow = 21;       // activeWindow when no window has the focus; never occupied
constexpr int kButtonSlots = 11;   // slot 11 is the load dialog's
constexpr int kCheckboxSlots = 10;
constexpr int kRadioSlots = 10;
constexpr int kFrameSlots = 10;
constexpr int kLabelSlots = 10;     // element 11 exists and is never used
constexpr int kTextFieldSlots = 11; // slot 11 is the load dialog's
constexpr int kSearchSlots = 10;    // widget free-slot searches stop here
constexpr int kDialogSlot = 11;
constexpr int kProgramLines = 10;
constexpr int kProgramWords = 20;

// Flag values.
constexpr int16_t kYes = 1;
constexpr int16_t kNo = -2;
// inUse values.
constexpr int16_t kLive = 1;
constexpr int16_t kRemoved = -2;

// Each drag-outline strip buffer holds a full-screen edge: 3 rows of 640
// pixels, or 350 rows of 3.
constexpr size_t kOutlineSaveElements = std::max(BlockElements(640, 3), BlockElements(3, 350));
constexpr size_t kMenuBufferElements = 301;

struct WindowRecord {
  int16_t x1, y1, x2, y2, movable, inUse, width, height;
};
struct ButtonRecord {
  int16_t x1, y1, x2, y2, style, window, inUse, enabled;
};
struct CheckboxRecord {
  int16_t x, y, checked, enabled, window, inUse;
};
struct RadioRecord {
  int16_t x, y, enabled, inUse, selected, window, group;
};
struct FrameRecord {
  int16_t x1, y1, x2, y2, window, inUse;
};
struct LabelRecord {
  int16_t x, y, colour, window, inUse, scale;
};
struct TextFieldRecord {
  int16_t x, y, x2, password, window, enabled, maxLength, inUse, multiLine, height;
};

using OutlineBuffer = std::array<uint32_t, kOutlineSaveElements>;

struct SystemState {
  // Start-up and the polls.
  int mouseX = 0, mouseY = 0;
  int16_t leftDown = 0, rightDown = 0;  // -1 down, 0 up
  std::string lastKey;
  int activeWindow = 0;
  int clickedButton = 0;
  // The line the main loop wrote last (the password display's "Password is
  // ..."), as drawn, and how many it has written: the tables keep no trace
  // of it, and a host that tells what the desktop wrote reads it here.
  std::string writtenLine;
  int linesWritten = 0;
  double activeTitleColour = 0, inactiveTitleColour = 0, desktopColour = 0;  // as read
  int loadWindow = 0;  // the load dialog's window slot, 0 when none is open

  // Object model.
  std::array<WindowRecord, NoWindow + 1> windowTable{};
  std::array<std::string, NoWindow + 1> windowTitles{};
  std::array<ButtonRecord, kButtonSlots + 1> buttonTable{};
  std::array<std::string, kButtonSlots + 1> buttonCaptions{};
  std::array<CheckboxRecord, kCheckboxSlots + 1> checkboxTable{};
  std::array<std::string, kCheckboxSlots + 1> checkboxCaptions{};
  std::array<RadioRecord, kRadioSlots + 1> radioTable{};
  std::array<std::string, kRadioSlots + 1> radioCaptions{};
  std::array<FrameRecord, kFrameSlots + 1> frameTable{};
  std::array<std::string, kFrameSlots + 1> frameCaptions{};
  std::array<LabelRecord, kLabelSlots + 2> labelTable{};
  std::array<std::string, kLabelSlots + 2> labelTexts{};
  std::array<TextFieldRecord, kTextFieldSlots + 1> textFieldTable{};
  std::array<std::string, kTextFieldSlots + 1> textFieldTexts{};
  int lastCreatedWindow = 0;

  // Interaction.
  int fieldHasFocus = 0;
  int focusField = 0;
  OutlineBuffer outlineSave1{}, outlineSave2{}, outlineSave3{}, outlineSave4{};  // top, bottom, left, right
  int lastOutline[4] = {0, 0, 0, 0};  // left, top, right, bottom of the outline drawn last; its strips follow from it
  // The context menu while it is open (from its drawing to its putting back
  // the block it covers): 1, with its top-left corner; 0 once it is closed.
  int menuOpen = 0;
  int menuX = 0, menuY = 0;
  // How often "Load" found every window slot taken and opened nothing. The
  // desktop shows nothing of it; a host reads the count to say so.
  int loadsWithoutRoom = 0;

  // Program files.
  std::array<std::string, kProgramLines + 1> programLines{};
  int programLineCount = 0;
};

inline SystemState g;

inline void ResetState() { g = SystemState{}; }

}  // namespace egadesk
