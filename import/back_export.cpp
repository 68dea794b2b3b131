#include "import/back_export.h"
#include "import/brimport_app.h"
namespace brimport {
int RunBack(const Options&) { return kExitUsage; }
}
