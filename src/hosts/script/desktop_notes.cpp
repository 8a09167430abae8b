/*
 * Compares the desktop's count of refused loads with the caller's last seen count, so several
 * refusals between two calls give one message.
 */
#include "hosts/script/desktop_notes.h"

#include "services/state.h"

namespace hosts {

std::string LoadWithoutRoom(int& seen) {
  const int count = egadesk::g.loadsWithoutRoom;
  if (count < seen) seen = count;  // the desktop started afresh
  if (count == seen) return "";
  seen = count;
  return "Load opened nothing: all " + std::to_string(egadesk::kWindowSlots) +
         " window slots are taken; close a window, then choose Load again";
}

}  // namespace hosts
