/*
 * Turns a key string from the browser into an entry on the host's input queue, or refuses it so
 * the caller learns that nothing was queued. QueueDomKey first looks the string up in a table of
 * named keys, and only on a miss tests whether it is one typed character. The held modifiers then
 * decide whether the key is taken, by a different rule on each path.
 */
#include <array>
#include <optional>

#include "hosts/web/web.h"

namespace webhost {

namespace {

using hosts::NamedKey;

struct DomName {
  std::string_view name;
  NamedKey key;
};

// The names KeyboardEvent.key gives, older browsers' short forms included.
constexpr DomName kDomNames[] = {
    {"Enter", NamedKey::Enter},     {"Backspace", NamedKey::Backspace}, {"Escape", NamedKey::Escape},
    {"Esc", NamedKey::Escape},      {"Tab", NamedKey::Tab},             {"ArrowUp", NamedKey::Up},
    {"Up", NamedKey::Up},           {"ArrowDown", NamedKey::Down},      {"Down", NamedKey::Down},
    {"ArrowLeft", NamedKey::Left},  {"Left", NamedKey::Left},           {"ArrowRight", NamedKey::Right},
    {"Right", NamedKey::Right},     {"Home", NamedKey::Home},           {"End", NamedKey::End},
    {"PageUp", NamedKey::PageUp},   {"PageDown", NamedKey::PageDown},   {"Insert", NamedKey::Insert},
    {"Delete", NamedKey::Delete},   {"Del", NamedKey::Delete},          {"F1", NamedKey::F1},
    {"F2", NamedKey::F2},           {"F3", NamedKey::F3},               {"F4", NamedKey::F4},
    {"F5", NamedKey::F5},           {"F6", NamedKey::F6},               {"F7", NamedKey::F7},
    {"F8", NamedKey::F8},           {"F9", NamedKey::F9},               {"F10", NamedKey::F10},
};

std::optional<NamedKey> NamedKeyFor(std::string_view key) {
  for (const DomName& d : kDomNames)
    if (d.name == key) return d.key;
  return std::nullopt;
}

// True for text of exactly one UTF-8 character (a named key such as
// "Shift" or "Dead" is longer).
bool OneCharacter(std::string_view key) {
  if (key.empty()) return false;
  auto lead = static_cast<unsigned char>(key[0]);
  // The lead byte tells the length: 0xC3 gives 2, so a two-byte "é" passes, while "Shift" gives 1
  // against a size of 5. A stray continuation byte gives 0, which no non-empty key matches.
  size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
  return length == key.size();
}

}  // namespace

bool QueueDomKey(hosts::InputQueue& queue, std::string_view key, bool ctrl, bool alt, bool meta) {
  if (std::optional<NamedKey> named = NamedKeyFor(key)) {
    if (ctrl || alt || meta) return false;  // the browser's own combinations
    hosts::QueueKey(queue, hosts::PcKeyFor(*named));
    return true;
  }
  // Ctrl and Alt must agree: both held is how AltGr arrives on Windows, and its characters are
  // text.
  if (!OneCharacter(key) || meta || ctrl != alt) return false;
  hosts::QueueText(queue, key);
  return true;
}

}  // namespace webhost
