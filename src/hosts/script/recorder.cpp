#include "hosts/script/recorder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <filesystem>
#include <vector>

#include "hosts/common/command_line.h"
#include "hosts/common/output.h"
#include "hosts/script/script.h"
#include "machine/host.h"

namespace hosts {

namespace {

using Clock = std::chrono::steady_clock;

struct KeyName {
  uint8_t character, scanCode;
  const char* name;
};

// The runner's names for keys that cannot stand as themselves.
constexpr KeyName kKeyNames[] = {
    {13, 0, "Enter"},  {27, 0, "Esc"}, {8, 0, "Backspace"}, {9, 0, "Tab"}, {32, 0, "Space"},
    {0, machine::kScanUp, "Up"},     {0, machine::kScanDown, "Down"}, {0, machine::kScanLeft, "Left"},
    {0, machine::kScanRight, "Right"}, {0, machine::kScanHome, "Home"}, {0, machine::kScanEnd, "End"},
    {0, machine::kScanPgUp, "PgUp"}, {0, machine::kScanPgDn, "PgDn"}, {0, machine::kScanIns, "Ins"},
    {0, machine::kScanDel, "Del"},
};
constexpr int kFunctionKeys = 10;

// The key entry for a key as the buffer holds it. A key with a character
// is its character to the desktop, whatever its scan code; "" for a key no
// entry can name (a line feed, an unknown scan code).
std::string KeyEntry(uint16_t key) {
  auto character = static_cast<uint8_t>(key & 0xFF), scanCode = static_cast<uint8_t>(key >> 8);
  if (character != 0) scanCode = 0;
  for (const KeyName& k : kKeyNames)
    if (k.character == character && k.scanCode == scanCode) return std::string("key ") + k.name;
  if (character == 0 && scanCode >= machine::kScanF1 && scanCode < machine::kScanF1 + kFunctionKeys)
    return "key F" + std::to_string(scanCode - machine::kScanF1 + 1);
  if (character == 0 || character == '\n') return "";
  return std::string("key ") + static_cast<char>(character);
}

// A write that failed part way leaves half an entry: the file is cut back to
// the last whole one before it is closed.
bool Fail(Recorder& r, int errnum, bool partWritten) {
  r.error = CannotWrite(r.path, errnum);
  if (partWritten && ftruncate(r.fd, static_cast<off_t>(r.bytes)) != 0) r.error += " (and it ends in half an entry)";
  close(r.fd);
  r.fd = -1;
  return false;
}

// One write for the whole text, so a kill never leaves half an entry.
bool Write(Recorder& r, const std::string& text) {
  if (r.fd < 0) return false;
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = write(r.fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return Fail(r, n < 0 ? errno : EIO, done > 0);
    done += static_cast<size_t>(n);
  }
  r.bytes += text.size();
  return true;
}

std::string IdleLine(uint64_t ticks) { return ticks == 0 ? "" : "idle " + std::to_string(ticks) + "\n"; }

// What the machine's input holds beyond what the recording has said: the
// tick's entries in the order the desktop would take them.
std::vector<std::string> NewEntries(Recorder& r) {
  std::vector<std::string> entries;
  const machine::PointerPlace mouse = machine::PointerAt();
  if (mouse.x != r.x || mouse.y != r.y) {
    entries.push_back("move " + std::to_string(mouse.x) + " " + std::to_string(mouse.y));
    r.x = mouse.x, r.y = mouse.y;
  }
  const int buttons = machine::MouseButtons();
  for (auto [bit, name] : {std::pair{1, "left"}, {2, "right"}}) {
    if ((buttons & bit) == (r.buttons & bit)) continue;
    entries.push_back(std::string(buttons & bit ? "press " : "release ") + name);
  }
  r.buttons = buttons;
  for (const int tail = machine::KeyBufferTail(); r.keyTail != tail;
       r.keyTail = (r.keyTail + 1) % machine::kKeyBufferSize) {
    std::string entry = KeyEntry(machine::KeyInSlot(r.keyTail));
    if (!entry.empty()) entries.push_back(std::move(entry));
  }
  return entries;
}

std::string StartLine() {
  std::time_t now = std::time(nullptr);
  char when[32] = "";
  std::tm utc{};
  if (gmtime_r(&now, &utc)) std::strftime(when, sizeof when, "%Y-%m-%d %H:%M:%S UTC", &utc);
  return std::string("# egadesk ") + kVersion + " recording, started " + when +
         "; play it with egadesk-headless --script or egadesk --replay\n";
}

// A new file, claimed exclusively: an earlier recording is never lost to a
// new one. A device or pipe (/dev/stdout, a named pipe) takes the recording
// where it is.
int OpenNew(const std::string& path, Error& error) {
  bool device = path.starts_with("/dev/") || path.starts_with("/proc/");
  int fd = device ? open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC)
                  : open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644);  // read back by RecordedSoFar
  if (fd < 0 && errno == EEXIST) {
    struct stat existing {};
    bool found = stat(path.c_str(), &existing) == 0;
    if (found && S_ISREG(existing.st_mode)) {
      error = Error("cannot write " + path + ": it exists, and a recording never replaces a file (name a new one)");
      return -1;
    }
    if (found && S_ISDIR(existing.st_mode)) errno = EISDIR;
    else fd = open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);  // a named pipe, say
  }
  if (fd < 0) error = Error(CannotWrite(path, errno));
  return fd;
}

// Ends the recording whose file holds all it should: the file is closed,
// and the recorder records no more.
bool CloseRecording(Recorder& r) {
  r.idle = 0;
  int fd = r.fd;
  r.fd = -1;
  if (close(fd) != 0) {
    r.error = CannotWrite(r.path, errno);
    return false;
  }
  return true;
}

}  // namespace

bool Recording(const Recorder& recorder) { return recorder.fd >= 0; }

bool RecordPoll(Recorder& r) { return !Recording(r) || RecordTick(r); }

Error EndRecording(Recorder& r) {
  if (!Recording(r) || StopRecording(r)) return Error();
  return Error(r.error);
}

namespace {

// The first lines of a recording just opened as `r.fd`.
Error Begin(Recorder& r, std::string_view header) {
  const machine::PointerPlace mouse = machine::PointerAt();
  r.x = mouse.x, r.y = mouse.y, r.buttons = machine::MouseButtons(), r.keyTail = machine::KeyBufferTail();
  r.paced = Clock::now();
  if (!Write(r, std::string(header) + StartLine())) return Error(r.error);
  r.restBytes = r.bytes;
  return Error();
}

}  // namespace

Error StartRecording(Recorder& r, const std::string& path, std::string_view header) {
  r = Recorder{};
  r.path = path;
  Error error;
  r.fd = OpenNew(path, error);
  if (r.fd < 0) return error;
  return Begin(r, header);
}

Error StartUnnamedRecording(Recorder& r, const std::string& label, std::string_view header) {
  r = Recorder{};
  r.path = label;
  std::error_code ec;
  std::string model = (std::filesystem::temp_directory_path(ec) / "egadesk-session-XXXXXX").string();
  if (ec) model = "/tmp/egadesk-session-XXXXXX";
  r.fd = mkostemp(model.data(), O_CLOEXEC);
  if (r.fd < 0) return Error(CannotWrite(model, errno));
  unlink(model.c_str());  // the file goes when its recorder closes it
  return Begin(r, header);
}

Error WriteIdleSoFar(Recorder& r) {
  if (r.fd < 0) return Error(r.error.empty() ? "no session is being kept" : r.error);
  if (!Write(r, IdleLine(r.idle))) return Error(r.error);
  r.idle = 0;
  return Error();
}

Error RecordedSoFar(Recorder& r, std::string& text) {
  if (Error failed = WriteIdleSoFar(r)) return failed;
  text.resize(r.bytes);
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = pread(r.fd, text.data() + done, text.size() - done, static_cast<off_t>(done));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return Error("cannot read back " + r.path + ": " + machine::ErrorReason(n < 0 ? errno : EIO));
    done += static_cast<size_t>(n);
  }
  return Error();
}

bool StopRecordingAtRest(Recorder& r) {
  if (r.fd < 0) return false;
  if (ftruncate(r.fd, static_cast<off_t>(r.restBytes)) != 0) return Fail(r, errno, false);
  r.bytes = r.restBytes;
  return CloseRecording(r);
}

bool RecordTick(Recorder& r) {
  if (r.fd < 0) return false;
  const int heldBefore = r.buttons;
  std::vector<std::string> entries = NewEntries(r);
  if (entries.empty()) {
    ++r.idle;
    return true;
  }
  Clock::time_point now = Clock::now();
  std::string text = IdleLine(r.idle);
  auto since = std::chrono::duration_cast<std::chrono::milliseconds>(now - r.paced);
  if (since >= kShortestWait) {
    // A pause longer than a script's longest wait is written as that wait.
    uint64_t ms = std::min(static_cast<uint64_t>(since.count()), kLongestWaitMs);
    text += "wait " + std::to_string(ms) + "\n";
    r.paced += since;
  }
  const uint64_t before = r.bytes + IdleLine(r.idle).size();
  for (size_t i = 0; i < entries.size(); ++i) text += (i == 0 ? "" : "+ ") + entries[i] + "\n";
  r.idle = 0;
  if (!Write(r, text)) return false;
  if (heldBefore == 0) r.restBytes = before;
  return true;
}

bool RecordSnap(Recorder& r, std::string_view name, bool afterTick) {
  if (r.fd < 0) return false;
  uint64_t before = afterTick && r.idle > 0 ? r.idle - 1 : r.idle;
  std::string text = IdleLine(before) + "snap " + std::string(name) + "\n";
  r.idle -= before;
  return Write(r, text);
}

bool RecordNote(Recorder& r, std::string_view text) { return RecordEntry(r, "# " + std::string(text) + "\n"); }

bool RecordEntry(Recorder& r, std::string_view line) {
  if (r.fd < 0) return false;
  std::string text = IdleLine(r.idle) + std::string(line);
  r.idle = 0;
  return Write(r, text);
}

bool StopRecording(Recorder& r) {
  if (r.fd < 0) return false;
  if (!Write(r, IdleLine(r.idle))) return false;
  return CloseRecording(r);
}

}  // namespace hosts
