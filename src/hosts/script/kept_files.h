// What a kept session (the window's and the page's, and every state saved
// of one) carries of the files its session read: at its head the `file`
// and `needs` entries of the replay that started the run, then a `file`
// entry for each other file the first time the session reads it. Played
// again, it finds those files and not what the folder holds by then, so a
// program file changed between two visits leaves the resumed desktop as it
// was kept; the change counts from a fresh start.
#pragma once

#include <set>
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
  // entry is written into `recorder` the first time that name is read in
  // the run; nothing for a name carried already, one no entry may give, or
  // while nothing is recorded. False when the write failed (the recording
  // has then stopped, and says why).
  bool Read(Recorder& recorder, std::string_view name, const std::string* bytes);

 private:
  std::set<std::string> carried_;  // in capitals
};

}  // namespace hosts
