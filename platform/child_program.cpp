#include "platform/child_program.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/host_paths.h"
#include "platform/platform.h"

extern char** environ;

namespace platform {

namespace {

bool IsProgram(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

void CloseBoth(int fds[2]) {
  for (int i = 0; i < 2; ++i)
    if (fds[i] >= 0) ::close(fds[i]);
}

}  // namespace

std::string FindHostProgram(const std::string& name) {
  std::string own = OwnHostFolder();
  if (!own.empty() && IsProgram(own + "/" + name)) return own + "/" + name;
  // Read as the process has it: a program may look for one before its platform is set.
  const char* value = std::getenv("PATH");
  const std::string path = value ? value : "";
  for (std::size_t from = 0; from <= path.size();) {
    std::size_t colon = path.find(':', from);
    if (colon == std::string::npos) colon = path.size();
    std::string folder = path.substr(from, colon - from);
    if (folder.empty()) folder = ".";
    if (IsProgram(folder + "/" + name)) return folder + "/" + name;
    from = colon + 1;
  }
  return "";
}

ChildResult RunHostProgram(const std::vector<std::string>& argv, const std::string& input,
                           const ChildOptions& options) {
  ChildResult result;
  if (argv.empty()) return result;
  const bool keepErrors = !options.ShareErrors;
  int in[2] = {-1, -1}, out[2] = {-1, -1}, err[2] = {-1, -1};
  if (::pipe2(in, O_CLOEXEC) != 0 || (keepErrors && ::pipe2(err, O_CLOEXEC) != 0) ||
      (options.KeepOutput && ::pipe2(out, O_CLOEXEC) != 0)) {
    result.StartError = errno;
    CloseBoth(in), CloseBoth(out), CloseBoth(err);
    return result;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, options.KeepOutput ? out[1] : 2, 1);
  if (keepErrors) posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  if (options.DefaultSignals) {
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int sig : {SIGPIPE, SIGXFSZ, SIGINT, SIGQUIT, SIGTSTP}) sigaddset(&defaults, sig);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);
  }
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  int rc = ::posix_spawn(&pid, argv[0].c_str(), &actions, &attr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  // The child's ends are the child's alone.
  for (int* end : {&in[0], &out[1], &err[1]})
    if (*end >= 0) ::close(*end), *end = -1;
  if (rc != 0) {
    result.StartError = rc;
    CloseBoth(in), CloseBoth(out), CloseBoth(err);
    return result;
  }
  result.Started = true;
  // A child that ends before it has read everything must not end this program.
  struct sigaction ignore {}, old {};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignore, &old);
  ::fcntl(in[1], F_SETFL, O_NONBLOCK);
  std::size_t sent = 0;
  auto closeInput = [&] { ::close(in[1]), in[1] = -1; };
  if (input.empty()) closeInput();
  // Feeds the input and takes what comes back as it comes, so that no pipe fills.
  struct Reader {
    int* fd;
    std::string* into;
    std::size_t limit;
    bool stops;  // more than the limit stops the child
  } readers[] = {{&out[0], &result.Output, options.OutputLimit, true},
                 {&err[0], &result.Errors, options.ErrorLimit, false}};
  auto now = [] {
    timespec ts;
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000LL + ts.tv_nsec / 1000000;
  };
  long long lastProgress = now();
  for (;;) {
    pollfd fds[3];
    int count = 0, inputAt = -1, readerAt[2] = {-1, -1};
    for (int r = 0; r < 2; ++r)
      if (*readers[r].fd >= 0) readerAt[r] = count, fds[count++] = {*readers[r].fd, POLLIN, 0};
    if (in[1] >= 0) inputAt = count, fds[count++] = {in[1], POLLOUT, 0};
    if (readerAt[0] < 0 && readerAt[1] < 0) break;  // the child has closed its outputs
    int wait = -1;
    if (options.SilenceMs >= 0) {
      long long left = lastProgress + options.SilenceMs - now();
      if (left <= 0) {
        result.Silent = true;
        break;
      }
      wait = static_cast<int>(left);
    }
    int ready = ::poll(fds, static_cast<nfds_t>(count), wait);
    if (ready < 0 && errno != EINTR) break;
    if (ready <= 0) continue;
    if (inputAt >= 0 && (fds[inputAt].revents & (POLLOUT | POLLERR | POLLHUP))) {
      ssize_t w = ::write(in[1], input.data() + sent, input.size() - sent);
      if (w > 0) sent += static_cast<std::size_t>(w), lastProgress = now();
      if ((w < 0 && errno != EAGAIN && errno != EINTR) || sent == input.size()) closeInput();
    }
    for (int r = 0; r < 2; ++r) {
      if (readerAt[r] < 0 || !(fds[readerAt[r]].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buffer[65536];
      ssize_t n = ::read(*readers[r].fd, buffer, sizeof buffer);
      if (n > 0) {
        lastProgress = now();
        std::string& into = *readers[r].into;
        const std::size_t room = readers[r].limit - into.size();
        if (readers[r].stops && static_cast<std::size_t>(n) > room) result.TooMuch = true;
        into.append(buffer, std::min(room, static_cast<std::size_t>(n)));
      } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
        ::close(*readers[r].fd), *readers[r].fd = -1;
      }
    }
    if (result.TooMuch) break;
  }
  CloseBoth(in), CloseBoth(out), CloseBoth(err);
  if (result.TooMuch || result.Silent) ::kill(pid, SIGKILL);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  ::sigaction(SIGPIPE, &old, nullptr);
  if (WIFSIGNALED(status)) result.Signal = WTERMSIG(status);
  result.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : result.Signal ? 128 + result.Signal : -1;
  return result;
}

ChildResult RunHostProgramForFile(std::vector<std::string> argv, const std::string& name,
                                  const std::string& input, std::string& bytes) {
  bytes.clear();
  const std::string tmp = GetEnv("TMPDIR");
  std::string folder = (tmp.empty() ? std::string("/tmp") : tmp) + "/brax-XXXXXX";
  if (!::mkdtemp(folder.data())) {
    ChildResult none;
    none.Errors = "can't make a temporary folder: " + std::string(std::strerror(errno));
    return none;
  }
  const std::string path = folder + "/" + name;
  argv.push_back(path);
  ChildResult result = RunHostProgram(argv, input);
  if (result.Started && result.ExitCode == 0) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    char buffer[65536];
    ssize_t n = 0;
    while (fd >= 0 && (n = ::read(fd, buffer, sizeof buffer)) != 0) {
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) break;
      bytes.append(buffer, static_cast<std::size_t>(n));
    }
    if (fd < 0 || n < 0) {
      result.ExitCode = -1;
      result.Errors = "can't read what it made: " + std::string(std::strerror(errno));
    }
    if (fd >= 0) ::close(fd);
  }
  ::unlink(path.c_str());
  ::rmdir(folder.c_str());
  return result;
}

}  // namespace platform
