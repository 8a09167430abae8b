#include "hosts/libretro/turns.h"

#include <fcntl.h>
#include <unistd.h>

#include <exception>

#include "hosts/common/run_system.h"

namespace retrohost {

namespace {

// The folder the front end runs in, entered again once the turn is over.
struct InFolder {
  explicit InFolder(int folder) : back(open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    // A folder that cannot be entered is met by the system's own reading,
    // which then finds no files: the run says so on the screen.
    if (fchdir(folder) != 0) return;
  }
  ~InFolder() {
    if (back >= 0) {
      if (fchdir(back) != 0) { /* the front end's folder is gone: nothing to return to */ }
      close(back);
    }
  }
  InFolder(const InFolder&) = delete;
  InFolder& operator=(const InFolder&) = delete;
  int back;
};

void WaitForTurn(Turns& turns, std::unique_lock<std::mutex>& lock) {
  turns.changed.wait(lock, [&] { return turns.systemsTurn; });
}

void RunThread(Turns* turns, machine::PollHook hook, void* user) {
  {
    std::unique_lock lock(turns->mutex);
    WaitForTurn(*turns, lock);
  }
  machine::ProgramEnd end{machine::EndReason::HostEnd, 0};
  std::string failure;
  if (!turns->endAsked) {
    try {
      end = hosts::RunSystemUnderHook(hook, user);
    } catch (const std::exception& e) {
      failure = e.what();
    } catch (...) {
      failure = "an unknown failure";
    }
  }
  std::lock_guard lock(turns->mutex);
  turns->end = end;
  turns->failure = failure;
  turns->ended = true;
  turns->systemsTurn = false;
  turns->changed.notify_all();
}

}  // namespace

void StartSystem(Turns& turns, int folder, machine::PollHook hook, void* user) {
  turns.systemsTurn = false;
  turns.endAsked = false;
  turns.ended = false;
  turns.failure.clear();
  turns.folder = folder;
  turns.system = std::thread(RunThread, &turns, hook, user);
}

void GiveTurn(Turns& turns) {
  if (!turns.system.joinable() || turns.ended) return;
  InFolder inFolder(turns.folder);
  std::unique_lock lock(turns.mutex);
  turns.systemsTurn = true;
  turns.changed.notify_all();
  turns.changed.wait(lock, [&] { return !turns.systemsTurn; });
}

void HandBack(Turns& turns) {
  {
    std::unique_lock lock(turns.mutex);
    turns.systemsTurn = false;
    turns.changed.notify_all();
    WaitForTurn(turns, lock);
    if (!turns.endAsked) return;
  }
  machine::EndProgram(machine::EndReason::HostEnd, 0);
}

void StopSystem(Turns& turns) {
  if (turns.system.joinable()) {
    if (!turns.ended) {
      turns.endAsked = true;
      GiveTurn(turns);
    }
    turns.system.join();
  }
  if (turns.folder >= 0) close(turns.folder);
  turns.folder = -1;
}

}  // namespace retrohost
