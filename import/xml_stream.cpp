/*
 * Feeds an archive entry to expat piece by piece and passes the events on to an XmlHandler with
 * prefixes stripped. ParseEntry owns the parser and hands the callbacks a Context as user data.
 * The handler's Stop, a document type, malformed XML or a failed read can each end the parse, and
 * ParseEntry then works out which one to report.
 */
#include "import/xml_stream.h"

#include <expat.h>

namespace brimport {

namespace {

std::string_view Local(const XML_Char* name) {
  std::string_view n(name);
  std::size_t colon = n.rfind(':');
  return colon == std::string_view::npos ? n : n.substr(colon + 1);
}

struct Context {
  XML_Parser parser;
  XmlHandler* handler;
  bool doctype = false;
};

void OnStart(void* data, const XML_Char* name, const XML_Char** atts) {
  auto* c = static_cast<Context*>(data);
  XmlAttributes list;
  // expat's list alternates names and values and ends with a null. The views point into its
  // memory, so a handler must copy what it wants to keep.
  for (int i = 0; atts[i]; i += 2) list.emplace_back(Local(atts[i]), std::string_view(atts[i + 1]));
  c->handler->Start(Local(name), list);
  // XML_FALSE makes the stop final: XML_Parse returns an error, which in turn ends the archive
  // read.
  if (!c->handler->Stop.empty()) XML_StopParser(c->parser, XML_FALSE);
}

void OnEnd(void* data, const XML_Char* name) {
  auto* c = static_cast<Context*>(data);
  c->handler->End(Local(name));
  if (!c->handler->Stop.empty()) XML_StopParser(c->parser, XML_FALSE);
}

void OnText(void* data, const XML_Char* s, int len) {
  auto* c = static_cast<Context*>(data);
  c->handler->Text(std::string_view(s, static_cast<std::size_t>(len)));
  if (!c->handler->Stop.empty()) XML_StopParser(c->parser, XML_FALSE);
}

void OnDoctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
  auto* c = static_cast<Context*>(data);
  // Without this flag the stop would look like malformed XML to ParseEntry.
  c->doctype = true;
  XML_StopParser(c->parser, XML_FALSE);
}

}  // namespace

std::string_view Attribute(const XmlAttributes& attributes, std::string_view name) {
  for (const auto& [n, v] : attributes)
    if (n == name) return v;
  return {};
}

bool ParseEntry(ZipArchive& archive, const std::string& entry, XmlHandler& handler,
                std::string& error) {
  error.clear();
  XML_Parser parser = XML_ParserCreate("UTF-8");
  Context ctx{parser, &handler};
  XML_SetUserData(parser, &ctx);
  XML_SetElementHandler(parser, OnStart, OnEnd);
  XML_SetCharacterDataHandler(parser, OnText);
  XML_SetStartDoctypeDeclHandler(parser, OnDoctype);
  bool xmlOk = true;
  bool read = archive.Read(entry, [&](std::string_view piece) {
    if (XML_Parse(parser, piece.data(), static_cast<int>(piece.size()), XML_FALSE) != XML_STATUS_OK) {
      xmlOk = false;
      return false;
    }
    return true;
  });
  // The empty last call tells expat that the input is over, which exposes a document cut short,
  // such as one with an element still open.
  if (read && xmlOk && XML_Parse(parser, "", 0, XML_TRUE) != XML_STATUS_OK) xmlOk = false;
  // The order matters: a stop by the handler or a document type also clears xmlOk and makes the
  // read return false, so the specific reasons are tested first.
  if (!handler.Stop.empty()) {
    error = handler.Stop;
  } else if (ctx.doctype) {
    error = entry + " declares a document type, which a spreadsheet never does";
  } else if (!xmlOk) {
    error = "a damaged archive: " + entry + " is no well-formed XML (" +
            XML_ErrorString(XML_GetErrorCode(parser)) + " at line " +
            std::to_string(XML_GetCurrentLineNumber(parser)) + ")";
  } else if (!read) {
    error = archive.Error();
  }
  XML_ParserFree(parser);
  return error.empty();
}

}  // namespace brimport
