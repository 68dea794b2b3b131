// Workbooks and archives that the tests make themselves: an .xlsx through
// libxlsxwriter, an .ods and any other zip through libzip.
#pragma once

#include <xlsxwriter.h>
#include <zip.h>

#include <string>
#include <utility>
#include <vector>

namespace importtest {

// A zip of (name, bytes) entries, deflated (the first stored when `storeFirst`).
inline bool MakeZip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& entries,
                    bool storeFirst = false) {
  int err = 0;
  zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
  if (!z) return false;
  bool first = true;
  for (const auto& [name, bytes] : entries) {
    zip_source_t* src = zip_source_buffer(z, bytes.data(), bytes.size(), 0);
    zip_int64_t i = zip_file_add(z, name.c_str(), src, ZIP_FL_ENC_UTF_8);
    if (i < 0) return false;
    zip_set_file_compression(z, static_cast<zip_uint64_t>(i), first && storeFirst ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 9);
    first = false;
  }
  return zip_close(z) == 0;
}

// An OpenDocument spreadsheet whose one table is `rows` (XML of table:table-row).
inline bool MakeOds(const std::string& path, const std::string& name, const std::string& rows) {
  std::string content =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
      "<office:document-content xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
      "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
      "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><office:body><office:spreadsheet>"
      "<table:table table:name=\"" + name + "\">" + rows +
      "</table:table></office:spreadsheet></office:body></office:document-content>";
  return MakeZip(path, {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"}, {"content.xml", content}}, true);
}

inline std::string OdsText(const std::string& text, int repeat = 1) {
  std::string r = repeat > 1 ? " table:number-columns-repeated=\"" + std::to_string(repeat) + "\"" : "";
  return "<table:table-cell office:value-type=\"string\"" + r + "><text:p>" + text + "</text:p></table:table-cell>";
}

inline std::string OdsNumber(const std::string& value, const std::string& shown) {
  return "<table:table-cell office:value-type=\"float\" office:value=\"" + value + "\"><text:p>" + shown +
         "</text:p></table:table-cell>";
}

// The minimal parts of an .xlsx around one sheet's XML.
inline std::vector<std::pair<std::string, std::string>> XlsxParts(const std::string& sheetXml) {
  return {{"[Content_Types].xml", "<Types/>"},
          {"xl/workbook.xml", "<workbook xmlns:r=\"r\"><sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>"},
          {"xl/_rels/workbook.xml.rels",
           "<Relationships><Relationship Id=\"rId1\" Type=\"t/worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>"},
          {"xl/worksheets/sheet1.xml", sheetXml}};
}

// Rewrites the unpacked size that the local header and the central directory give
// an entry: a zip bomb whose headers lie.
inline void ForgeSize(std::string& zipBytes, const std::string& name, uint32_t size) {
  auto put = [&](std::size_t at) {
    for (int k = 0; k < 4; ++k) zipBytes[at + k] = static_cast<char>((size >> (8 * k)) & 0xFF);
  };
  auto u16 = [&](std::size_t at) {
    return static_cast<std::size_t>(static_cast<unsigned char>(zipBytes[at]) | (static_cast<unsigned char>(zipBytes[at + 1]) << 8));
  };
  for (std::size_t at = zipBytes.find("PK\x03\x04"); at != std::string::npos; at = zipBytes.find("PK\x03\x04", at + 4))
    if (zipBytes.compare(at + 30, name.size(), name) == 0 && u16(at + 26) == name.size()) put(at + 22);
  for (std::size_t at = zipBytes.find("PK\x01\x02"); at != std::string::npos; at = zipBytes.find("PK\x01\x02", at + 4))
    if (zipBytes.compare(at + 46, name.size(), name) == 0 && u16(at + 28) == name.size()) put(at + 24);
}

}  // namespace importtest
