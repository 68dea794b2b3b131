// Until the shell step lands, Z reports that no interpreter could be started.
#include "console/dos_shell.h"

namespace console {
bool DosShell(const std::string&) { return false; }
}  // namespace console
