// What a kept session (the window's and the page's, and every state saved
// of one) carries of the files its session read: at its head the files the
// replay that started the run starts with, then a `file` entry for each
// other file the first time the session reads it, and another where the
// session reads a file again and finds it changed. Played again, it finds
// those files as the session found them and not what the folder holds by
// then, so a program file changed between two visits leaves the resumed
// desktop as it was kept; the change counts from a fresh start.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

#include "hosts/script/recorder.h"

namespace hosts {

class ScriptPlayer;

class KeptFiles {
 public:
  // The lines that head the session of a run that `replay` starts (nullptr
  // for none): its file and needs entries, whose names count as carried
  // from then on. Forgets what an earlier run carried.
  std::string Begin(const ScriptPlayer* replay);

  // The desktop read `name` (`bytes` nullptr: it found none): its `file`
  // entry is written into `recorder` when the run has not carried that name
  // yet or carried it otherwise; nothing for a name carried as read, one no
  // entry may give, or while nothing is recorded. False when the write
  // failed (the recording has then stopped, and says why).
  bool Read(Recorder& recorder, std::string_view name, const std::string* bytes);

 private:
  struct Carried {
    bool present;
    uint64_t fingerprint;
    bool operator==(const Carried&) const = default;
  };
  std::map<std::string, Carried> carried_;  // by the name in capitals
};

}  // namespace hosts
