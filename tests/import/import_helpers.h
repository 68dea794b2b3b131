// The built programs run as a user runs them, on files that each test writes into a
// folder of its own.
#pragma once

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../print/process_helpers.h"

extern char** environ;

namespace importtest {

namespace fs = std::filesystem;

inline std::string Bin(const std::string& program) { return std::string(BRAX_BIN_DIR) + "/" + program; }

// Files and folders as brprint's tests have them.
using proc::ReadFile;
using proc::TempDir;
using proc::WriteFile;

struct Ran {
  int code = -1;
  std::string out, err;
  long maxRssKb = 0;
};

// Runs a program with its arguments in `dir` (no shell), standard input from a file
// (or nothing), and collects its output, exit code and peak memory. A fork, not a
// vfork: the child's peak then starts from what the test holds now, not from the
// test's own peak.
inline Ran RunProgram(const TempDir& dir, const std::string& program, const std::vector<std::string>& args,
                      const std::string& input = {}, const std::vector<std::string>& extraEnv = {}) {
  fs::path in = dir / ".stdin", out = dir / ".stdout", err = dir / ".stderr";
  WriteFile(in, input);
  std::vector<char*> argv{const_cast<char*>(program.c_str())};
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<std::string> envText{"BRAX_PRINTER=", "PATH=" + std::string(BRAX_BIN_DIR) + ":/usr/bin:/bin"};
  envText.insert(envText.end(), extraEnv.begin(), extraEnv.end());
  for (char** e = environ; *e; ++e) {
    std::string v = *e;
    if (v.rfind("BRAX_", 0) != 0 && v.rfind("PATH=", 0) != 0) envText.push_back(v);
  }
  std::vector<char*> env;
  for (std::string& v : envText) env.push_back(v.data());
  env.push_back(nullptr);
  Ran r;
  pid_t pid = fork();
  if (pid == 0) {
    int fdIn = open(in.c_str(), O_RDONLY), fdOut = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644),
        fdErr = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fdIn < 0 || fdOut < 0 || fdErr < 0 || dup2(fdIn, 0) < 0 || dup2(fdOut, 1) < 0 || dup2(fdErr, 2) < 0 ||
        chdir(dir.path().c_str()) != 0)
      _exit(127);
    execve(program.c_str(), argv.data(), env.data());
    _exit(127);
  }
  if (pid > 0) {
    int status = 0;
    rusage use{};
    wait4(pid, &status, 0, &use);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    r.maxRssKb = use.ru_maxrss;
  }
  r.out = ReadFile(out);
  r.err = ReadFile(err);
  return r;
}

inline Ran Brimport(const TempDir& dir, const std::vector<std::string>& args, const std::string& input = {},
                    const std::vector<std::string>& extraEnv = {}) {
  return RunProgram(dir, Bin("brimport"), args, input, extraEnv);
}

}  // namespace importtest
