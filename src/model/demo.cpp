// The demo desktop: four windows that between them show every widget kind.
#include "model/model.h"

namespace egadesk {

void BuildDemoDesktop() {
  CreateWindow(1, 50, 50, 100, 80, 1, "Window demo 1");
  AddCheckbox(1, 10, 10, -2, 1, "Checkbox 1", 1);
  AddCheckbox(1, 10, 20, 1, 1, "Checkbox 2", 2);
  // The last two numbers before the caption are checked and enabled: 1 for yes, -2 for no.
  AddCheckbox(1, 10, 30, -2, -2, "Disabled", 3);
  AddFrame(4, 4, 92, 61, 1, "Checkboxes", 1);

  CreateWindow(2, 200, 100, 200, 70, 1, "Window demo 2");
  AddFrame(4, 4, 192, 50, 2, "Text", 2);
  AddLabel(2, "/uUnderlined/u /c09C/c10o/c11l/c12o/c13r/c14f/c15u/c01l", 10, 10, 0, 1, 1);
  // This label takes slot 3 at scale 2, so label slot 2 stays unfilled here.
  AddLabel(2, "BIG WEIRD FONT", 10, 20, 0, 3, 2);

  CreateWindow(3, 150, 250, 300, 100, 1, "Window demo 3");
  // -1 takes the first free slot: 3 if the table was empty before, since frames 1 and 2 are placed
  // above.
  AddFrame(4, 4, 194, 78, 3, "Radios", -1);
  // Radios 1 to 4 form group 1 and 5 to 7 group 2, each starting with one selected.
  AddRadio(10, 10, 3, 1, 1, 1, "Radio 1", 1);
  AddRadio(10, 20, 3, -2, 1, 2, "Radio 2", 1);
  AddRadio(10, 30, 3, -2, 1, 3, "Radio 3", 1);
  AddRadio(10, 40, 3, -2, 1, 4, "Disabled", -2);
  AddRadio(80, 10, 3, 1, 2, 5, "Yes", 1);
  AddRadio(80, 20, 3, -2, 2, 6, "No", 1);
  AddRadio(80, 30, 3, -2, 2, 7, "Perhaps", 1);
  AddFrame(200, 4, 293, 78, 3, "Buttons", -1);
  AddButton(210, 10, 275, 25, 3, 1, 1, 1, "Single");
  AddButton(210, 33, 275, 47, 3, 2, 1, 2, "Double");
  AddButton(210, 55, 275, 70, 3, 2, -2, 3, "Disabled");

  CreateWindow(4, 0, 150, 300, 100, 1, "Window demo 4");
  AddFrame(4, 4, 292, 80, 4, "Textfields", -1);
  AddTextField(10, 10, 150, 10, 4, 1, -2, 1, 25, "Textfield 1", -2);
  // ShowPassword reads this field's text by its slot, 2.
  AddTextField(10, 25, 150, 10, 4, 1, 1, 2, 10, "Quillmar", -2);
  AddTextField(10, 40, 150, 10, 4, -2, -2, 3, 25, "Disabled", -2);
  // ShowPassword tests for window 4 and button slot 4, so both numbers must change together with
  // it.
  AddButton(160, 10, 260, 25, 4, 1, 1, 4, "Show password");
}

}  // namespace egadesk
