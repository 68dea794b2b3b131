// Stepping out to the command interpreter. The child gets a copy of our environment
// in which PROMPT begins with an asterisk, so that every prompt shows that a program
// waits underneath; our own environment stays as it was.
#include "console/dos_shell.h"

#include "console/environment.h"
#include "console/screen.h"
#include "platform/platform.h"

namespace console {

namespace {

// Clears the screen, tells how to return, and runs the interpreter named by COMSPEC
// in the environment in use.
bool RunComspec(const std::string& programWord) {
  ClearConsole();
  EnvBlock env = EnvironmentInUse();
  std::string shell = GetVariable(env, "COMSPEC");
  if (shell.empty()) shell = "\\COMMAND.COM";
  std::string message = "To return to " + programWord + ", type EXIT and press <Enter>";
  if (message.size() > 80) message.resize(80);
  std::size_t field = message.size() / 2 + 40;
  ConsoleWriteLine(std::string(field > message.size() ? field - message.size() : 0, ' ') + message);
  platform::Platform& host = platform::Current();
  host.Flush();
  return host.RunChild(shell, EnvironmentStrings(env));
}

}  // namespace

bool DosShell(const std::string& programWord) {
  EnvBlock own;
  GetOwnEnvironment(own);
  std::string prompt = GetVariable(own, "PROMPT");
  std::string newPrompt = prompt.empty() ? "*$n$g" : "*" + prompt;

  EnvBlock child;
  NewEnvironment(child, own.Size - prompt.size() + newPrompt.size());
  if (!child.Data) return false;
  CopyEnvironment(own, child);
  SetVariable(child, "PROMPT", newPrompt);

  EnvBlock wasInUse = Environment.InUse;
  bool wasSet = Environment.InUseSet;
  UseEnvironment(child);
  bool started = RunComspec(programWord.size() > 80 ? programWord.substr(0, 80) : programWord);
  Environment.InUse = wasInUse;
  Environment.InUseSet = wasSet;
  FreeEnvironment(child);
  return started;
}

}  // namespace console
