#include "platform/child_program.h"

#include <cerrno>
#include <csignal>
#include <cstring>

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
  const std::string path = GetEnv("PATH");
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

ChildResult RunHostProgram(const std::vector<std::string>& argv, const std::string& input) {
  ChildResult result;
  if (argv.empty()) return result;
  int in[2] = {-1, -1}, err[2] = {-1, -1};
  if (::pipe2(in, O_CLOEXEC) != 0) return result;
  if (::pipe2(err, O_CLOEXEC) != 0) {
    CloseBoth(in);
    return result;
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, in[0], 0);
  posix_spawn_file_actions_adddup2(&actions, 2, 1);
  posix_spawn_file_actions_adddup2(&actions, err[1], 2);
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = -1;
  int rc = ::posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(in[0]);
  ::close(err[1]);
  if (rc != 0) {
    ::close(in[1]);
    ::close(err[0]);
    return result;
  }
  result.Started = true;
  // A child that ends before it has read everything must not end this program.
  struct sigaction ignore {}, old {};
  ignore.sa_handler = SIG_IGN;
  ::sigaction(SIGPIPE, &ignore, &old);
  ::fcntl(in[1], F_SETFL, O_NONBLOCK);
  std::size_t sent = 0;
  if (input.empty()) ::close(in[1]), in[1] = -1;
  // Feeds the input and takes the errors as they come, so that neither pipe fills.
  for (;;) {
    pollfd fds[2] = {{err[0], POLLIN, 0}, {in[1], POLLOUT, 0}};
    int n = ::poll(fds, in[1] >= 0 ? 2 : 1, -1);
    if (n < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (in[1] >= 0 && (fds[1].revents & (POLLOUT | POLLERR | POLLHUP))) {
      ssize_t w = ::write(in[1], input.data() + sent, input.size() - sent);
      if (w > 0) sent += static_cast<std::size_t>(w);
      if ((w < 0 && errno != EAGAIN && errno != EINTR) || sent == input.size()) {
        ::close(in[1]);
        in[1] = -1;
      }
    }
    if (fds[0].revents & (POLLIN | POLLHUP | POLLERR)) {
      char buffer[4096];
      ssize_t r = ::read(err[0], buffer, sizeof buffer);
      if (r > 0) {
        if (result.Errors.size() < (std::size_t(1) << 20)) result.Errors.append(buffer, static_cast<std::size_t>(r));
      } else if (r == 0 || (errno != EINTR && errno != EAGAIN)) {
        break;  // the child's errors have ended: it is ending
      }
    }
  }
  if (in[1] >= 0) ::close(in[1]);
  ::close(err[0]);
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  ::sigaction(SIGPIPE, &old, nullptr);
  result.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status)
                                      : WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1;
  return result;
}

}  // namespace platform
