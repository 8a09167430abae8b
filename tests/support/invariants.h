// The desktop's invariants, checked on the live system (the tables in
// egadesk::g and the machine's screen and mouse) or on a state dump. The
// fuzz targets abort on the first violation; the tests and the soak report
// them. Each violation is one line saying what broke and where.
//
// What the desktop draws outside its tables on purpose, and so what a
// repaint from the tables may differ in:
//  - the "PASSWORD IS ..." line that the main loop prints into window 4
//    when its "Show password" button is clicked;
//  - what an edited single-line text field left right of its box, on its
//    rows and within its window: the field's text is drawn unclipped, and
//    redrawing the field clears only its box;
//  - the stacking order: it is not stored, and a focus change redraws the
//    window that lost the focus in place, over windows above it in slot
//    order, so wherever two or more windows draw the same pixel the screen
//    may show any of them.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace testsupport {

// The window geometry is checked exactly: x2 = x1 + width. A program file's
// fractional numbers round the sum x + width as a whole, not its parts, and
// may leave the far edge one pixel off, though never on a 16-bit limit
// (fuzz_program checks that); checked states place windows by whole
// numbers, windows one past a limit included.
//
// Where the system stands when it is checked.
enum class Moment {
  AtRest,  // between main-loop turns: no menu, no drag, no button held in a widget's loop
  InPoll,  // inside some poll: a busy loop may be running, with the pointer hidden once by a drag
};

// Every broken invariant of the live system. At rest, and while no text
// field is being edited, the screen must also equal a repaint from the
// tables, apart from what the desktop draws outside them (see above); the
// check restores the screen and the tables afterwards.
std::vector<std::string> Violations(Moment moment);

// The invariants a state dump can show: the window geometry, activeWindow,
// the pointer's nesting, the flag and slot values. A dump is taken inside a
// poll, so the pointer may be hidden once by a drag.
std::vector<std::string> DumpViolations(const nlohmann::json& dump);

}  // namespace testsupport
