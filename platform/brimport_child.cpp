#include "platform/brimport_child.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <ctime>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/child_program.h"
#include "platform/whole_file.h"

extern char** environ;

namespace platform {

namespace {

// A child that sends nothing for this long is stuck: it is stopped.
constexpr int kSilenceMs = 60000;
constexpr std::size_t kMaxComplaint = 65536;

long long NowMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return ts.tv_sec * 1000LL + ts.tv_nsec / 1000000;
}

// The first line of what the child said on its standard error, without its name.
std::string Complaint(const std::string& err) {
  std::string line = err.substr(0, err.find('\n'));
  if (line.rfind("brimport: ", 0) == 0) line.erase(0, 10);
  return line;
}

}  // namespace

bool ConvertWithBrimport(const std::string& hostPath, std::string& classText, std::string& reason,
                         std::string* said) {
  classText.clear();
  std::string program = FindHostProgram("brimport");
  if (program.empty()) {
    reason = "brimport is not installed";
    return false;
  }
  int out[2], err[2];
  if (::pipe2(out, O_CLOEXEC) != 0) {
    reason = std::strerror(errno);
    return false;
  }
  if (::pipe2(err, O_CLOEXEC) != 0) {
    reason = std::strerror(errno);
    ::close(out[0]), ::close(out[1]);
    return false;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  // The child starts with the signals' own dispositions, whatever this program ignores.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (int sig : {SIGPIPE, SIGXFSZ, SIGINT, SIGQUIT, SIGTSTP}) sigaddset(&defaults, sig);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
  std::vector<std::string> args = {program, hostPath, "-o", "-"};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid;
  int spawned = posix_spawn(&pid, program.c_str(), &actions, &attr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  ::close(out[1]);
  ::close(err[1]);
  if (spawned != 0) {
    ::close(out[0]), ::close(err[0]);
    reason = "brimport cannot be started: " + std::string(std::strerror(spawned));
    return false;
  }

  std::string complaint;
  bool tooMuch = false, silent = false;
  pollfd fds[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
  long long lastProgress = NowMs();
  while (fds[0].fd >= 0 || fds[1].fd >= 0) {
    long long left = lastProgress + kSilenceMs - NowMs();
    if (left <= 0) {
      silent = true;
      break;
    }
    int ready = ::poll(fds, 2, static_cast<int>(left));
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) continue;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || fds[i].revents == 0) continue;
      char chunk[65536];
      ssize_t n = ::read(fds[i].fd, chunk, sizeof chunk);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        ::close(fds[i].fd);
        fds[i].fd = -1;
        continue;
      }
      lastProgress = NowMs();
      std::string& into = i == 0 ? classText : complaint;
      std::size_t cap = i == 0 ? kMaxClassFileBytes : kMaxComplaint;
      if (into.size() + static_cast<std::size_t>(n) > cap) {
        if (i == 0) tooMuch = true;
        continue;
      }
      into.append(chunk, static_cast<std::size_t>(n));
    }
    if (tooMuch) break;
  }
  for (pollfd& p : fds)
    if (p.fd >= 0) ::close(p.fd);
  if (tooMuch || silent) ::kill(pid, SIGKILL);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  if (said) *said = complaint;
  if (tooMuch || silent) {
    classText.clear();
    reason = tooMuch ? "brimport made " + TooBigReason() : "brimport said nothing for a minute";
    return false;
  }
  // Exit code 1 with a class file: some cells were left out, and said so.
  bool made = WIFEXITED(status) && (WEXITSTATUS(status) == 0 ||
                                    (WEXITSTATUS(status) == 1 && !classText.empty()));
  if (made) return true;
  classText.clear();
  std::string first = Complaint(complaint);
  if (!first.empty())
    reason = "brimport: " + first;
  else if (WIFEXITED(status))
    reason = "brimport ended with exit code " + std::to_string(WEXITSTATUS(status));
  else
    reason = "brimport was stopped by signal " + std::to_string(WTERMSIG(status));
  return false;
}

}  // namespace platform
