/*
 * Translates named keys and typed text for the PC keyboard. Named keys map straight to a character
 * and scan code pair; text is decoded from UTF-8 one code point at a time, and each is looked up
 * in code page 437. What cannot be decoded or has no byte there is left out of the result.
 */
#include "hosts/common/keys.h"

#include <array>
#include <optional>

#include "machine/host.h"

namespace hosts {

namespace {

// Scan codes of the control keys that do have a character.
constexpr uint8_t kScanEscape = 1, kScanBackspace = 14, kScanTab = 15, kScanEnter = 28;

// Unicode of code-page-437 bytes 128 to 255.
constexpr std::array<char32_t, 128> kUpperHalf = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC,
    0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2,
    0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310,
    0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C,
    0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF,
    0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2,
    0x25A0, 0x00A0};

constexpr char32_t kHouse = 0x2302;  // byte 127

// ASCII maps to itself; otherwise the index in kUpperHalf gives the byte, so U+00E9 at index 2
// becomes 0x82. Control characters, newline and tab among them, give nothing.
std::optional<uint8_t> CodePage437Byte(char32_t c) {
  if (c >= 0x20 && c < 0x7F) return static_cast<uint8_t>(c);
  if (c == kHouse) return 0x7F;
  for (size_t i = 0; i < kUpperHalf.size(); ++i)
    if (kUpperHalf[i] == c) return static_cast<uint8_t>(0x80 + i);
  return std::nullopt;
}

// Decodes one UTF-8 sequence at `pos`, moving past it; a malformed or
// overlong sequence gives nothing and skips one byte.
std::optional<char32_t> NextCodePoint(std::string_view s, size_t& pos) {
  // Plain char may be signed, which would turn bytes from 0x80 up negative and break the
  // comparisons and shifts.
  auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  unsigned char lead = byte(pos);
  int length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
  // Length 0 means a byte that cannot start a sequence. The size test must come before the loop,
  // which reads the following bytes unchecked.
  if (length == 0 || pos + length > s.size()) {
    ++pos;
    return std::nullopt;
  }
  // The mask keeps the lead's payload bits: E2 82 A7 has length 3, so 0xE2 & 0x0F = 2, then 0x82,
  // then 0x20A7.
  char32_t c = length == 1 ? lead : lead & (0x7F >> length);
  for (int i = 1; i < length; ++i) {
    if ((byte(pos + i) & 0xC0) != 0x80) {
      ++pos;
      return std::nullopt;
    }
    c = c << 6 | (byte(pos + i) & 0x3F);
  }
  constexpr char32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
  // The table is indexed by length: C0 AF decodes to 0x2F, below the 0x80 a two-byte form must
  // reach, and is refused. Surrogates are refused too.
  if (c < kSmallest[length] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
    ++pos;
    return std::nullopt;
  }
  pos += length;
  return c;
}

}  // namespace

// Character 0 marks a key that is told by its scan code alone.
PcKey PcKeyFor(NamedKey key) {
  switch (key) {
    case NamedKey::Enter: return PcKey{13, kScanEnter};
    case NamedKey::Backspace: return PcKey{8, kScanBackspace};
    case NamedKey::Escape: return PcKey{27, kScanEscape};
    case NamedKey::Tab: return PcKey{9, kScanTab};
    case NamedKey::Up: return PcKey{0, machine::kScanUp};
    case NamedKey::Down: return PcKey{0, machine::kScanDown};
    case NamedKey::Left: return PcKey{0, machine::kScanLeft};
    case NamedKey::Right: return PcKey{0, machine::kScanRight};
    case NamedKey::Home: return PcKey{0, machine::kScanHome};
    case NamedKey::End: return PcKey{0, machine::kScanEnd};
    case NamedKey::PageUp: return PcKey{0, machine::kScanPgUp};
    case NamedKey::PageDown: return PcKey{0, machine::kScanPgDn};
    case NamedKey::Insert: return PcKey{0, machine::kScanIns};
    case NamedKey::Delete: return PcKey{0, machine::kScanDel};
    default: break;
  }
  // Whatever has no case above is taken for a function key, counted from F1: F3 gives kScanF1 + 2.
  // This needs the function keys consecutive in NamedKey, and a new key of another kind needs its
  // own case.
  int function = static_cast<int>(key) - static_cast<int>(NamedKey::F1);
  return PcKey{0, static_cast<uint8_t>(machine::kScanF1 + function)};
}

std::string TextToCodePage437(std::string_view utf8) {
  std::string out;
  for (size_t pos = 0; pos < utf8.size();) {
    std::optional<char32_t> c = NextCodePoint(utf8, pos);
    // Each call moves pos on by at least one byte even when it fails, so the loop ends.
    if (!c) continue;
    if (std::optional<uint8_t> b = CodePage437Byte(*c)) out.push_back(static_cast<char>(*b));
  }
  return out;
}

}  // namespace hosts
