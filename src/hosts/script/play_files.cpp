/*
 * Turns file contents into script text and back, and builds the `file` and `needs` lines from the
 * results. No state is kept between calls. FileLine and NeedsLine insert the name unchecked, so a
 * caller has to test it with PlainFileName first.
 */
#include "hosts/script/play_files.h"

#include <cctype>

namespace hosts {

namespace {

constexpr std::string_view kDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int DigitValue(char c) {
  size_t at = kDigits.find(c);
  return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

bool NameCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-'; }

}  // namespace

std::string Base64(std::string_view bytes) {
  std::string text;
  text.reserve((bytes.size() + 2) / 3 * 4);
  for (size_t at = 0; at < bytes.size(); at += 3) {
    size_t left = bytes.size() - at;
    uint32_t group = static_cast<uint32_t>(static_cast<unsigned char>(bytes[at])) << 16;
    if (left > 1) group |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[at + 1])) << 8;
    if (left > 2) group |= static_cast<unsigned char>(bytes[at + 2]);
    // `left` bytes fill `left` + 1 digits and `=` fills the rest: a lone "A" (65) makes the group
    // 0x410000, whose top digits are 16 and 16, giving "QQ==".
    for (size_t i = 0; i < 4; ++i)
      text += i <= left ? kDigits[(group >> (18 - 6 * i)) & 63] : '=';
  }
  return text;
}

bool FromBase64(std::string_view text, std::string& bytes) {
  bytes.clear();
  if (text.size() % 4 != 0) return false;
  for (size_t at = 0; at < text.size(); at += 4) {
    bool last = at + 4 == text.size();
    // Only the last group may be padded; a `=` anywhere else reaches DigitValue, gets -1 and fails
    // the text, with `bytes` holding the groups decoded so far.
    size_t padding = last ? (text[at + 3] == '=') + (text[at + 2] == '=' && text[at + 3] == '=') : 0;
    uint32_t group = 0;
    for (size_t i = 0; i < 4; ++i) {
      int value = i >= 4 - padding ? 0 : DigitValue(text[at + i]);
      if (value < 0) return false;
      group = group << 6 | static_cast<uint32_t>(value);
    }
    for (size_t i = 0; i < 3 - padding; ++i) bytes += static_cast<char>(group >> (16 - 8 * i) & 0xFF);
  }
  return true;
}

uint64_t FileFingerprint(std::string_view bytes) {
  uint64_t value = 14695981039346656037u;
  auto add = [&](unsigned char byte) { value = (value ^ byte) * 1099511628211u; };
  // Shifting takes the size lowest byte first on any host, so a fingerprint written into a script
  // on one machine matches on another.
  for (uint64_t size = bytes.size(), i = 0; i < 8; ++i) add(static_cast<unsigned char>(size >> (8 * i)));
  for (char c : bytes) add(static_cast<unsigned char>(c));
  return value;
}

std::string FingerprintText(uint64_t fingerprint) {
  std::string text(16, '0');
  for (int i = 15; i >= 0; --i, fingerprint >>= 4) text[static_cast<size_t>(i)] = "0123456789abcdef"[fingerprint & 15];
  return text;
}

bool PlainFileName(std::string_view name) {
  size_t dot = name.find('.');
  std::string_view stem = name.substr(0, dot);
  std::string_view extension = dot == std::string_view::npos ? std::string_view() : name.substr(dot + 1);
  auto plain = [](std::string_view part) {
    for (char c : part)
      if (!NameCharacter(c)) return false;
    return true;
  };
  // The split is at the first dot, so `A.B.C` has the extension `B.C`, which fits in length but
  // fails `plain` on its dot.
  bool extensionFits = dot == std::string_view::npos || (!extension.empty() && extension.size() <= 3);
  return !stem.empty() && stem.size() <= 8 && extensionFits && plain(stem) && plain(extension);
}

std::string FileLine(std::string_view name, const std::string* bytes) {
  std::string line = "file " + std::string(name);
  // `-` is no base64 digit, so a missing file cannot be mistaken for contents.
  if (!bytes) return line + " -\n";
  return bytes->empty() ? line + "\n" : line + " " + Base64(*bytes) + "\n";
}

std::string NeedsLine(std::string_view name, std::string_view bytes) {
  return "needs " + std::string(name) + " " + FingerprintText(FileFingerprint(bytes)) + "\n";
}

}  // namespace hosts
