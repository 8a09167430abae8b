/*
 * Plays a parsed script against the machine by moving one cursor, next_, through entries_. A tick
 * first passes the captures, waits and file entries standing at the cursor, then hands over one
 * step of input; a typed text or an idle holds the cursor on its entry for several ticks, counted
 * in typed_ and idleLeft_. A capture that fails fills error_, and its tick hands over no input.
 * Load must come first, as the checks, the queries and LayFiles all read the entries it parsed.
 */
#include "hosts/script/script_player.h"

#include <algorithm>
#include <set>

#include "hosts/common/output.h"
#include "hosts/script/play_files.h"
#include "hosts/script/state_dump.h"
#include "machine/host.h"

namespace hosts {

namespace {

using Entry = ScriptEntry;

// A move, press, release or key.
void ApplyOneTickEntry(const Entry& e) {
  // The buttons are a bit mask handed over whole, so a press adds its bit to those held and a
  // release clears only its own: with 1 held, pressing 2 hands over 3, and releasing 1 then leaves
  // 2.
  switch (e.kind) {
    case Entry::Kind::Move: machine::HostMouseMove(e.x, e.y); break;
    case Entry::Kind::Press: machine::HostMouseButtons(machine::MouseButtons() | e.button); break;
    case Entry::Kind::Release: machine::HostMouseButtons(machine::MouseButtons() & ~e.button); break;
    case Entry::Kind::Key: machine::HostPushKey(e.character, e.scanCode); break;
    default: break;
  }
}

}  // namespace

Error ScriptPlayer::Load(std::string_view scriptText) {
  entries_.clear();
  next_ = 0, idleLeft_ = 0, typed_ = 0, ticks_ = 0, waited_ = 0;
  error_.clear();
  return ParseScript(scriptText, entries_);
}

Error ScriptPlayer::CheckCaptures() const {
  std::set<std::string> checked;  // each name once
  for (const Entry& e : entries_) {
    // The kind is tested first, so only capture names enter the set; a name used by several
    // captures is tried once, and an error gives the first of their lines.
    if ((e.kind != Entry::Kind::Snap && e.kind != Entry::Kind::State) || !checked.insert(e.text).second) continue;
    if (Error error = CheckWritable(e.text)) return Error("script line " + std::to_string(e.line) + ": " + error.Message());
  }
  return Error();
}

Error ScriptPlayer::CheckFolder(std::string_view folder) const {
  for (const Entry& e : entries_) {
    if (e.kind != Entry::Kind::Needs) continue;
    std::string bytes;
    bool there = machine::ReadFolderTextFile(e.text, bytes);
    if (there && FileFingerprint(bytes) == e.count) continue;
    return Error("script line " + std::to_string(e.line) + ": the session read " + e.text + ", and " +
                 (there ? "the one in " + std::string(folder) + " differs from it"
                        : std::string(folder) + " holds no " + e.text));
  }
  return Error();
}

void ScriptPlayer::LayFiles() {
  laid_.clear();
  // laid_ holds positions in entries_, not copies; an entry marked `later` stays out until the
  // cursor reaches it.
  for (size_t i = 0; i < entries_.size(); ++i)
    if (entries_[i].kind == Entry::Kind::File && !entries_[i].later) laid_.push_back(i);
  Lay();
}

void ScriptPlayer::Lay() const {
  std::vector<machine::PlayFile> files;
  // Each call hands over the full set, and the bytes are copied because a later change lays the
  // same entries again.
  for (size_t i : laid_) files.push_back({entries_[i].text, entries_[i].present, entries_[i].bytes});
  machine::LayPlayFiles(std::move(files));
}

// A file named again: from now on the desktop finds it as the entry at
// `at` says.
void ScriptPlayer::ChangeFile(size_t at) {
  // The old entry must go before the new one is added, or both would be laid under one name.
  std::erase_if(laid_, [&](size_t i) { return Lower(entries_[i].text) == Lower(entries_[at].text); });
  laid_.push_back(at);
  Lay();
}

void ScriptPlayer::ChangeFilesStandingNext() {
  while (next_ < entries_.size() && entries_[next_].kind == Entry::Kind::File && entries_[next_].later)
    ChangeFile(next_++);
}

bool ScriptPlayer::NamesFiles() const {
  return std::any_of(entries_.begin(), entries_.end(), [](const Entry& e) {
    return e.kind == Entry::Kind::File || e.kind == Entry::Kind::Needs;
  });
}

bool ScriptPlayer::NamesFile(std::string_view name) const {
  return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) {
    return (e.kind == Entry::Kind::File || e.kind == Entry::Kind::Needs) && Lower(e.text) == Lower(name);
  });
}

std::vector<CarriedFile> ScriptPlayer::StartFiles() const {
  std::vector<CarriedFile> files;
  for (const Entry& e : entries_) {
    if (e.kind == Entry::Kind::File && !e.later) files.push_back({e.text, e.present, FileFingerprint(e.bytes)});
    if (e.kind == Entry::Kind::Needs) files.push_back({e.text, true, e.count});
  }
  return files;
}

std::string ScriptPlayer::FileLines() const {
  std::string lines;
  for (const Entry& e : entries_) {
    if (e.kind == Entry::Kind::File && !e.later) lines += FileLine(e.text, e.present ? &e.bytes : nullptr);
    if (e.kind == Entry::Kind::Needs) lines += "needs " + e.text + " " + FingerprintText(e.count) + "\n";
  }
  return lines;
}

int ScriptPlayer::CapturesToStandardOutput() const {
  for (const Entry& e : entries_)
    if ((e.kind == Entry::Kind::Snap || e.kind == Entry::Kind::State) && e.text == kStandardOutput) return e.line;
  return 0;
}

uint64_t ScriptPlayer::BeginTick() {
  ++ticks_;
  if (idleLeft_ > 0 || !error_.empty()) return 0;
  // The waits passed in this half are the growth of waited_: from 100, passing waits of 20 and 30
  // makes it 150 and returns 50.
  uint64_t before = waited_;
  CarryOutCaptures("");
  return waited_ - before;
}

bool ScriptPlayer::FinishTick() {
  // An idle already begun spends its tick here, before error_ or the end is looked at; the cursor
  // leaves the entry only with the last tick, and file changes behind it follow at once.
  if (idleLeft_ > 0) {
    if (--idleLeft_ == 0) {
      ++next_;
      ChangeFilesStandingNext();
    }
    return true;
  }
  if (!error_.empty() || next_ == entries_.size()) return false;
  ApplyInput();
  return true;
}

bool ScriptPlayer::StepStands() const {
  return idleLeft_ == 0 && error_.empty() && next_ < entries_.size() && entries_[next_].kind != Entry::Kind::Idle;
}

// Carries out the capture entries that stand next; false when one fails.
bool ScriptPlayer::CarryOutCaptures(std::string_view end) {
  while (next_ < entries_.size()) {
    const Entry& e = entries_[next_];
    Error error;
    if (e.kind == Entry::Kind::Snap) {
      error = WriteScreenPng(e.text);
    } else if (e.kind == Entry::Kind::State) {
      error = WriteState(e.text, end, ticks_);
    } else if (e.kind == Entry::Kind::Wait) {
      waited_ += e.count;  // time for a host that plays at the recorded pace
    } else if (e.kind == Entry::Kind::File && e.later) {
      ChangeFile(next_);
    } else if (e.kind == Entry::Kind::File || e.kind == Entry::Kind::Needs) {
      // laid or checked before the play began
    } else {
      return true;
    }
    // The cursor stays on the failed entry, and error_ keeps FinishTick and FinishCaptures from
    // going on.
    if (error) {
      error_ = "script line " + std::to_string(e.line) + ": " + error.Message();
      return false;
    }
    ++next_;
  }
  return true;
}

void ScriptPlayer::ApplyInput() {
  const Entry& e = entries_[next_];
  switch (e.kind) {
    case Entry::Kind::Type:
      // Without the cast a byte above 127 could be passed as a negative number where char is
      // signed.
      machine::HostPushKey(static_cast<uint8_t>(e.text[typed_]), 0);
      if (++typed_ < e.text.size()) return;  // one key per tick until the text is spent
      typed_ = 0;
      break;
    case Entry::Kind::Idle:
      // This tick counts as the first: an idle of 3 leaves 2 for the ticks after it, while an idle
      // of 1 leaves 0 and is passed right here.
      idleLeft_ = e.count - 1;
      if (idleLeft_ > 0) return;  // the entry stands next until its ticks are spent
      break;
    default: ApplyOneTickEntry(e); break;  // captures and waits were passed before
  }
  // Entries marked `joined` belong to the step just made and are applied in the same tick.
  ++next_;
  while (next_ < entries_.size() && entries_[next_].joined) ApplyOneTickEntry(entries_[next_++]);
  ChangeFilesStandingNext();
}

bool ScriptPlayer::HoldsWait() const {
  return std::any_of(entries_.begin(), entries_.end(),
                     [](const ScriptEntry& e) { return e.kind == ScriptEntry::Kind::Wait; });
}

bool ScriptPlayer::HoldsCaptures() const {
  return std::any_of(entries_.begin(), entries_.end(), [](const ScriptEntry& e) {
    return e.kind == ScriptEntry::Kind::Snap || e.kind == ScriptEntry::Kind::State;
  });
}

}  // namespace hosts
