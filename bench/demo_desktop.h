// The demo desktop as start-up leaves it, in the example colours, painted
// once: the common starting point of the benchmarks.
#pragma once

#include "machine/machine.h"
#include "model/model.h"
#include "render/render.h"

inline void PrepareDemoDesktop(int active = 1) {
  machine::ResetMachine();
  egadesk::ResetState();
  machine::SetGraphicsMode();
  egadesk::g.activeTitleColour = 1;
  egadesk::g.inactiveTitleColour = 8;
  egadesk::g.desktopColour = 3;
  egadesk::g.activeWindow = active;
  egadesk::BuildDemoDesktop();
  egadesk::RedrawAll();
}
