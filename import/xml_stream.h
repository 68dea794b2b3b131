// An archive entry's XML parsed as it is inflated (expat), so that a large sheet never
// stands whole in memory. Names reach the handler without their namespace prefix
// ("table:table-cell" is "table-cell"); a document type declaration is refused, so
// that no entity can grow the text.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "import/zip_archive.h"

namespace brimport {

using XmlAttributes = std::vector<std::pair<std::string_view, std::string_view>>;

class XmlHandler {
 public:
  virtual ~XmlHandler() = default;
  virtual void Start(std::string_view name, const XmlAttributes& attributes) = 0;
  virtual void End(std::string_view name) = 0;
  virtual void Text(std::string_view text) = 0;
  // A handler may stop the parse (a limit): the reason, else empty.
  std::string Stop;
};

// The value of an attribute by its name without prefix; empty when it is absent.
std::string_view Attribute(const XmlAttributes& attributes, std::string_view name);

// False with a reason in `error` when the entry cannot be read or is no XML.
bool ParseEntry(ZipArchive& archive, const std::string& entry, XmlHandler& handler,
                std::string& error);

}  // namespace brimport
