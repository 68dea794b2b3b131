// brimport: spreadsheet and LMS gradebooks to class files, and results back.
#include <string>
#include <vector>

#include "grading/class_limits.h"
#include "import/brimport_app.h"
#include "platform/platform.h"
#include "platform/terminal/batch_platform.h"

namespace {

// The class reader runs on the suite's platform without a terminal.
void Run(const std::vector<std::string>& args) { platform::Current().Exit(brimport::RunBrimport(args)); }

}  // namespace

int main(int argc, char** argv) {
  grading::ReadLimitsSetting("brimport");  // the readers' limits, BRAX_LIMITS=1990 included
  platform::RunWithoutTerminal(argc, argv, Run);
}
