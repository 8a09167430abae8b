// The desk the page's accessibility tree mirrors: the state dump's tables
// and the globals that say what has the focus, what the main loop wrote
// last, and whether the context menu is open and where.
#include "hosts/script/state_dump.h"
#include "hosts/web/web.h"

namespace webhost {

namespace {

using nlohmann::json;

// The globals the page has no use for, which change at every poll, and
// those of the menu, which the desk gives as `menu`.
constexpr const char* kLeftOut[] = {"mouseX", "mouseY", "leftDown", "rightDown", "lastKey", "clickedButton",
                                    "menuOpen", "menuX", "menuY"};

}  // namespace

std::string DeskNews(DeskWatch& watch) {
  const uint64_t tables = hosts::TablesFingerprint();
  if (tables == watch.tables && !watch.told.empty()) return "";
  watch.tables = tables;
  json state = hosts::StateJson("", 0);
  json& globals = state["globals"];
  json menu = globals["menuOpen"] == 1 ? json{{"x", globals["menuX"]}, {"y", globals["menuY"]}} : json(nullptr);
  json desk = std::move(globals);
  for (const char* name : kLeftOut) desk.erase(name);
  for (const char* table : {"windows", "buttons", "checkboxes", "radios", "frames", "labels", "textFields"})
    desk[table] = std::move(state[table]);
  desk["menu"] = std::move(menu);
  std::string text = desk.dump();
  if (text == watch.told) return "";
  watch.told = text;
  return text;
}

}  // namespace webhost
