/*
 * Remembers for each name whether its last reading found a file and with which fingerprint; Begin
 * fills this from the replay, and Read writes an entry only for a difference.
 */
#include "hosts/script/kept_files.h"

#include <cctype>

#include "hosts/script/play_files.h"
#include "hosts/script/script_player.h"

namespace hosts {

namespace {

// Names as the desktop matches them: in any mix of capitals.
std::string Upper(std::string_view name) {
  std::string upper(name);
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return upper;
}

}  // namespace

std::string KeptFiles::Begin(const ScriptPlayer* replay) {
  carried_.clear();
  if (!replay) return "";
  for (const CarriedFile& file : replay->StartFiles()) carried_[Upper(file.name)] = {file.present, file.fingerprint};
  return replay->FileLines();
}

bool KeptFiles::Read(Recorder& recorder, std::string_view name, const std::string* bytes) {
  // Returns before the map is touched, so a name read while nothing is recorded still gets its
  // entry at its first recorded reading.
  if (!Recording(recorder) || !PlainFileName(name)) return true;
  Carried read{bytes != nullptr, bytes ? FileFingerprint(*bytes) : 0};
  auto [at, first] = carried_.try_emplace(Upper(name), read);
  if (!first && at->second == read) return true;
  at->second = read;
  return RecordEntry(recorder, FileLine(name, bytes));
}

}  // namespace hosts
