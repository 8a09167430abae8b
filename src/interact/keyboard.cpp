// The keyboard: Esc ends the system when no field is being edited; otherwise
// each key edits the focused text field.
#include <string>

#include "interact/interact.h"

namespace egadesk {

namespace {

constexpr char kBackspace = 8, kEnter = 13, kEsc = 27;

// The keys a field takes: space ! ' : ; and the codes 48 to 122. "/" is
// not among them, so markup can never be typed.
bool Accepted(const std::string& key) {
  if (key == " " || key == "!" || key == "'" || key == ":" || key == ";") return true;
  if (key.size() != 1) return false;  // extended keys begin with a zero byte
  unsigned char code = static_cast<unsigned char>(key[0]);
  return code > 47 && code < 123;
}

// Editing ends: the caret goes, and keys go nowhere until the next click.
void EndEditing() {
  DrawTextField(g.focusField, 0);
  g.fieldHasFocus = 0;
}

}  // namespace

void HandleKeyboard() {
  const std::string& key = g.lastKey;
  if (key == std::string(1, kEsc) && g.fieldHasFocus == 0) ShutDown();
  if (g.fieldHasFocus == 0) return;
  const TextFieldRecord& field = g.textFieldTable[g.focusField];
  if (field.window != g.activeWindow) {
    g.fieldHasFocus = 0;  // its window lost the focus; any caret stays until that window is drawn
    return;
  }
  std::string& text = g.textFieldTexts[g.focusField];

  if (key == std::string(1, kBackspace)) {
    if (text.empty()) return;
    text.pop_back();
    DrawTextField(g.focusField, 1);
  } else if (key == std::string(1, kEnter)) {
    if (field.multiLine == kYes) {
      text += "/n";  // the stroke font's line break; not held to maxLength
      DrawTextField(g.focusField, 1);
    } else if (field.multiLine == kNo) {
      EndEditing();
      // Enter in the load dialog's name presses its RUN, which the main loop
      // carries out next.
      if (g.focusField == kDialogSlot) g.clickedButton = kDialogSlot;
    }
  } else if (key == std::string(1, kEsc)) {
    EndEditing();  // someone typing does not expect Esc to end the whole system
  } else if (Accepted(key)) {
    if (static_cast<int>(text.size()) >= field.maxLength) return;
    text += key;
    DrawTextField(g.focusField, 1);
  }
}

}  // namespace egadesk
