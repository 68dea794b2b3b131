#include "import/output_file.h"

#include <sys/stat.h>

#include "platform/output_files.h"

namespace brimport {

bool WriteOutput(const std::string& path, const std::string& bytes, bool force, std::string& error) {
  error.clear();
  // "-" is the descriptor the program got, written as it is (so that the shell's >>
  // appends), as /dev/stdout is.
  const std::string host = path == "-" ? "/dev/stdout" : path;
  const platform::OutputWhere where = platform::WhereOutputGoes(host);
  struct stat st;
  if (::stat(where.path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
    error = path + " is a folder";
    return false;
  }
  if (!force && where.kind == platform::OutputKind::kFile && where.exists) {
    error = path + " exists: give --force to replace it";
    return false;
  }
  // Without --force a file that appears meanwhile is not replaced either.
  platform::OutputSet output("brimport");
  return output.Add(host, path == "-" ? "standard output" : path, error, force) &&
         output.WriteAll({bytes}, error);
}

}  // namespace brimport
