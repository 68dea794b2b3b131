/*
 * Finds a program and runs it to its end, keeping what it writes to standard output.
 * FindSuiteProgram returns the path that RunChild needs, since RunChild does no search of its own.
 * When Started is false, ExitCode has no meaning.
 */
#include "import/child_process.h"

#include <fcntl.h>
#include <limits.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

extern char** environ;

namespace brimport {

namespace {

bool Executable(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::string FindSuiteProgram(const std::string& name) {
  char self[PATH_MAX];
  ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n > 0) {
    // readlink writes no closing zero, so the length must come from n. The erase below keeps the
    // slash: "/opt/suite/brimport" becomes "/opt/suite/".
    std::string dir(self, static_cast<std::size_t>(n));
    dir.erase(dir.rfind('/') + 1);
    if (Executable(dir + name)) return dir + name;
  }
  const char* path = std::getenv("PATH");
  std::string list = path ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= list.size()) {
    std::size_t end = list.find(':', start);
    if (end == std::string::npos) end = list.size();
    std::string dir = list.substr(start, end - start);
    // An empty entry in PATH, as in "/bin::/usr/bin", stands for the current directory.
    if (dir.empty()) dir = ".";
    if (Executable(dir + "/" + name)) return dir + "/" + name;
    start = end + 1;
  }
  return {};
}

ChildResult RunChild(const std::string& program, const std::vector<std::string>& args) {
  ChildResult r;
  int fds[2];
  // Both ends close by themselves in the child. The copy that dup2 puts on its standard output
  // does not inherit the flag and stays open.
  if (pipe2(fds, O_CLOEXEC) != 0) return r;
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  pid_t pid;
  int e = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent must drop its writing end before it reads: while that is open, read never reports
  // the end and the loop below would hang.
  close(fds[1]);
  if (e != 0) {
    close(fds[0]);
    return r;
  }
  r.Started = true;
  char buf[65536];
  for (;;) {
    ssize_t n = read(fds[0], buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    r.Out.append(buf, static_cast<std::size_t>(n));
  }
  close(fds[0]);
  int status = 0;
  // Waiting comes after reading, since a child with more output than the pipe holds would block
  // and never exit.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  r.ExitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return r;
}

}  // namespace brimport
