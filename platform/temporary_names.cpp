#include "platform/temporary_names.h"

#include <csignal>
#include <cstring>

#include <unistd.h>

namespace platform {
namespace {

// Plain buffers, which the signal handler may read at any moment; an empty one is free.
constexpr std::size_t kSlots = 4;
char Noted[kSlots][4096];

void RemoveAndEnd(int sig) {
  for (auto& name : Noted)
    if (name[0] != '\0') ::unlink(name);
  std::signal(sig, SIG_DFL);
  std::raise(sig);
}

// The signals that end a run, held back or let through again.
void HoldEndingSignals(bool hold, sigset_t& old) {
  sigset_t ending;
  sigemptyset(&ending);
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) sigaddset(&ending, sig);
  if (hold)
    sigprocmask(SIG_BLOCK, &ending, &old);
  else
    sigprocmask(SIG_SETMASK, &old, nullptr);
}

}  // namespace

void RemoveTemporariesOnTermination() {
  for (int sig : {SIGTERM, SIGINT, SIGHUP}) {
    struct sigaction old {};
    if (sigaction(sig, nullptr, &old) != 0 || old.sa_handler == SIG_IGN) continue;
    struct sigaction sa {};
    sa.sa_handler = RemoveAndEnd;
    sigemptyset(&sa.sa_mask);
    sigaction(sig, &sa, nullptr);
  }
}

int MakeNotedTemporary(std::string& name, const std::function<int(std::string&)>& make) {
  sigset_t old;
  HoldEndingSignals(true, old);
  int fd = make(name);
  if (fd >= 0 && name.size() < sizeof Noted[0]) {
    for (auto& slot : Noted) {
      if (slot[0] != '\0') continue;
      std::memcpy(slot, name.c_str(), name.size() + 1);
      break;
    }
  }
  HoldEndingSignals(false, old);
  return fd;
}

void ForgetTemporary(const std::string& name) {
  sigset_t old;
  HoldEndingSignals(true, old);
  for (auto& slot : Noted)
    if (slot[0] != '\0' && name == slot) slot[0] = '\0';
  HoldEndingSignals(false, old);
}

}  // namespace platform
