// Start-up, the polls, the main loop and shut-down.
#include <string>

#include "interact/interact.h"
#include "model/model.h"
#include "programs/programs.h"
#include "render/render.h"
#include "mainloop/mainloop.h"

namespace egadesk {

namespace {

// The three colours of KAV.CFG, in order; each must be a number.
void ReadConfiguration() {
  TextFile file;
  if (!OpenTextFile("KAV.CFG", file, LinksLead::Anywhere, IfMissing::Said)) StopProgram("File not found");
  double* colours[3] = {&g.activeTitleColour, &g.inactiveTitleColour, &g.desktopColour};
  for (double* colour : colours) {
    std::string word;
    if (!ReadNumberField(file, word)) StopProgram("Input past end of file");
    if (!IsWholeNumber(word))
      StopProgram("KAV.CFG: \"" + PrintableWord(word) + "\" is not a number");
    *colour = NumberValue(word);
  }
}

// The main loop's demonstration logic: "Show password" of window 4 shows
// the content of text field 2 below the button.
void ShowPassword() {
  if (g.activeWindow != 4 || g.clickedButton != 4) return;
  const std::string& content = g.textFieldTexts[2];
  const WindowRecord& w = g.windowTable[g.activeWindow];
  FillBox(w.x1 + 163, w.y1 + 56, w.x1 + 293, w.y1 + 64, 7);
  g.writtenLine = "Password is " + content;
  DrawText(g.writtenLine, w.x1 + 163, w.y1 + 56, 0, 1);
  ++g.linesWritten;
  g.clickedButton = 0;
}

// The load dialog's "RUN" (or Enter in its field): close the dialog and load
// the program it names. The last act of the turn in which the click or the
// key ended: closing polls nothing, so the next poll's press is the person's.
void FinishLoadDialog() {
  if (g.loadWindow == 0 || g.loadWindow != g.activeWindow || g.clickedButton != kDialogSlot) return;
  g.fieldHasFocus = 0;
  std::string name = g.textFieldTexts[kDialogSlot];
  RemoveWindow(g.activeWindow);
  g.loadWindow = 0;
  g.clickedButton = 0;
  LoadProgram(name);
}

// A clicked button's logic, out of line: inlined into the turn, the room its
// strings and drawing need would be set up on every turn, clicked or not.
[[gnu::noinline]] void ActOnClickedButton() {
  ShowPassword();
  FinishLoadDialog();
}

}  // namespace

void StartUp() {
  ReadConfiguration();
  InstallMouse();
  g.activeWindow = 1;
  SetMouseRange(0, 0, 639, 349);
}

void PaintDesktop() { FloodFill(0, 0, g.desktopColour, -1); }

void PollInput() {
  PollMouse();
  if (g.leftDown == -1) HandleMouse();
  if (g.rightDown == -1) ContextMenu();
}

void MainLoopTurn() {
  PollInput();
  HandleKeyboard();
  if (g.clickedButton != 0) ActOnClickedButton();  // most turns have none
}

void RunSystem() {
  ResetState();
  SetGraphicsMode();
  StartUp();
  PaintDesktop();
  ShowMouse();
  BuildDemoDesktop();
  RedrawAll();
  for (;;) MainLoopTurn();
}

}  // namespace egadesk
