#include "import/xlsx_export.h"
#include "import/brimport_app.h"
namespace brimport {
int RunXlsx(const Options&) { return kExitUsage; }
}
