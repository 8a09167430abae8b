// The object model: creation operations for windows and widgets, and the
// demo desktop. The tables themselves live in the system state (services/state.h).
//
// Every creation but the checkbox's takes -1 as its slot to ask for the
// first free slot (1..20 for windows, 1..10 for widgets), or an explicit
// slot, used as given; a checkbox always names its slot, and -1 creates
// nothing. Each returns the slot it filled, or 0 when it created nothing: no
// free slot, or a slot outside the table. Numbers are stored rounded, halves to
// even, and held to the 16-bit range.
#pragma once

#include <string_view>

#include "services/state.h"

namespace egadesk {

// Stores a window's corners and size: x2 = x + width and y2 = y + height,
// each sum rounded as a whole. Where the sum lies past the 16-bit range, the
// far edge is held at its end and the size shrinks to match, so x2 = x1 +
// width holds (up to the rounding of fractional parts).
void PlaceWindow(WindowRecord& w, double x, double y, double width, double height);
int CreateWindow(int slot, double x, double y, double width, double height, double movable, std::string_view title);
int AddButton(double x1, double y1, double x2, double y2, double window, double style, double enabled, int slot,
              std::string_view caption);
int AddCheckbox(double window, double x, double y, double checked, double enabled, std::string_view caption, int slot);
int AddRadio(double x, double y, double window, double selected, double group, int slot, std::string_view caption,
             double enabled);
int AddFrame(double x1, double y1, double x2, double y2, double window, std::string_view caption, int slot);
int AddLabel(double window, std::string_view text, double x, double y, double colour, int slot, double scale);
int AddTextField(double x, double y, double x2, double height, double window, double enabled, double password, int slot,
                 double maxLength, std::string_view text, double multiLine);

// The four demonstration windows and their 24 widgets; draws nothing.
void BuildDemoDesktop();

}  // namespace egadesk
