#include "installer/installer.h"
#include "platform/terminal/terminal_main.h"

namespace {
const char* const usage =
    "Usage: brinst\n"
    "Records screen colours and printer codes inside the BRAX programs of the\n"
    "current folder (brax, brcheck, brroster, brinst).\n";
}

int main(int argc, char** argv) {
  return platform::RunOnTerminal(argc, argv, {"brinst", "3.16", usage}, installer::RunInstaller);
}
