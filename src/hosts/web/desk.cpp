// The desk the page's accessibility tree mirrors, told as news: the parts
// of it that changed since the last news, read from the state dump's
// globals and tables a slot at a time, so that a key typed costs the
// field it changed and not the whole desk.
#include <string>
#include <vector>

#include "hosts/script/state_dump.h"
#include "hosts/web/web.h"

namespace webhost {

namespace {

using nlohmann::json;

// The globals the tree follows: what has the focus, what the main loop
// wrote last, and the open menu's corner (or null) as `menu`.
json DeskGlobals() {
  json all = hosts::GlobalsJson();
  json desk;
  for (const char* name : {"activeWindow", "fieldHasFocus", "focusField", "loadWindow", "lastCreatedWindow",
                           "writtenLine", "linesWritten", "activeTitleColour", "inactiveTitleColour", "desktopColour"})
    desk[name] = std::move(all[name]);
  desk["menu"] = all["menuOpen"] == 1 ? json{{"x", all["menuX"]}, {"y", all["menuY"]}} : json(nullptr);
  return desk;
}

}  // namespace

std::string DeskNews(DeskWatch& watch) {
  const uint64_t tables = hosts::TablesFingerprint();
  if (watch.told && tables == watch.tables) return "";
  watch.tables = tables;
  json news = json::object();
  if (!watch.told) news["whole"] = true;
  json globals = DeskGlobals();
  if (std::string text = globals.dump(); text != watch.globals) {
    news["globals"] = std::move(globals);
    watch.globals = std::move(text);
  }
  const auto dumped = hosts::DumpTables();
  watch.slots.resize(dumped.size());
  for (size_t t = 0; t < dumped.size(); ++t) {
    const hosts::DumpTable& table = dumped[t];
    std::vector<uint64_t>& prints = watch.slots[t];
    prints.resize(static_cast<size_t>(table.slots) + 1);
    json changed = json::array();
    for (int slot = 1; slot <= table.slots; ++slot) {
      const uint64_t print = table.fingerprint(slot);
      if (watch.told && print == prints[static_cast<size_t>(slot)]) continue;
      prints[static_cast<size_t>(slot)] = print;
      changed.push_back(table.item(slot));
    }
    if (!changed.empty()) news[table.name] = std::move(changed);
  }
  watch.told = true;
  return news.empty() ? "" : news.dump();
}

}  // namespace webhost
