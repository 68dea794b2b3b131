/*
 * Reads one sheet of a workbook by following its parts in order. The workbook part lists the
 * sheets with their relationship ids, the relationships part turns ids into entry names, the
 * shared strings are loaded, and then the sheet is streamed cell by cell into a SheetGrid. Each
 * part has its own XmlHandler driven by ParseEntry. The strings must be complete before the sheet
 * is parsed, because cells refer to them by index.
 */
#include "import/xlsx_reader.h"

#include <utility>
#include <vector>

#include "import/sheet_grid.h"
#include "import/xml_stream.h"

namespace brimport {

namespace {

struct SheetEntry {
  std::string Name, RelId;
};

class WorkbookHandler : public XmlHandler {
 public:
  std::vector<SheetEntry> Sheets;
  void Start(std::string_view name, const XmlAttributes& a) override {
    // "id" is the r:id attribute without its prefix; sheetId is a different name and does not
    // match. The values are copied because the views last only for the duration of the call.
    if (name == "sheet") Sheets.push_back({std::string(Attribute(a, "name")), std::string(Attribute(a, "id"))});
  }
  void End(std::string_view) override {}
  void Text(std::string_view) override {}
};

// Keeps every relationship, since ReadXlsx searches them in two ways: by Id for the chosen sheet
// and by Type for the shared strings.
class RelsHandler : public XmlHandler {
 public:
  struct Rel {
    std::string Id, Target, Type;
  };
  std::vector<Rel> Rels;
  void Start(std::string_view name, const XmlAttributes& a) override {
    if (name == "Relationship")
      Rels.push_back({std::string(Attribute(a, "Id")), std::string(Attribute(a, "Target")),
                      std::string(Attribute(a, "Type"))});
  }
  void End(std::string_view) override {}
  void Text(std::string_view) override {}
};

// The text of each <si>, its phonetic runs left out.
class SharedStringsHandler : public XmlHandler {
 public:
  std::vector<std::string> Strings;
  void Start(std::string_view name, const XmlAttributes&) override {
    // An entry is added even when the <si> turns out to hold no text; otherwise the indexes of all
    // later strings would shift.
    if (name == "si") Strings.emplace_back();
    if (name == "rPh") ++phonetic_;
    if (name == "t") inText_ = true;
  }
  void End(std::string_view name) override {
    if (name == "rPh") --phonetic_;
    if (name == "t") inText_ = false;
  }
  void Text(std::string_view t) override {
    // Appends, because a string with mixed formatting has several <t> elements and expat may
    // deliver one text in pieces.
    if (inText_ && phonetic_ == 0 && !Strings.empty()) Strings.back() += t;
  }

 private:
  int phonetic_ = 0;
  bool inText_ = false;
};

// "BC12" as column 55 (from 1); 0 when it names none.
std::size_t ColumnOf(std::string_view ref) {
  // For "BC12", B gives 2, C gives 2 * 26 + 3 = 55, and the digit ends the loop.
  std::size_t col = 0;
  for (char c : ref) {
    if (c < 'A' || c > 'Z') break;
    col = col * 26 + static_cast<std::size_t>(c - 'A' + 1);
    // Stops a long run of letters before col can overflow. The caller treats 0 like a missing
    // reference and takes the next column.
    if (col > kMaxCells) return 0;
  }
  return col;
}

// Gathers a cell's type and text between <c> and </c>, then lets Cell() resolve and store it. It
// keeps only a reference to the shared strings, so that list must outlive the handler.
class SheetHandler : public XmlHandler {
 public:
  SheetHandler(SheetTable& table, const std::vector<std::string>& strings)
      : grid_(table), strings_(strings) {}
  void Start(std::string_view name, const XmlAttributes& a) override {
    if (name == "row") {
      std::string_view r = Attribute(a, "r");
      // Rows and cells may omit their reference; each then follows the one before it. Resetting
      // col_ to 0 puts a row's first unreferenced cell in column 1.
      row_ = r.empty() ? row_ + 1 : SheetCount(r, 0);
      col_ = 0;
    } else if (name == "c") {
      std::string_view r = Attribute(a, "r");
      std::size_t c = r.empty() ? 0 : ColumnOf(r);
      col_ = c ? c : col_ + 1;
      type_ = std::string(Attribute(a, "t"));
      // Cleared at the start of each cell, since a cell without <v> or <is> would otherwise repeat
      // the text of the one before.
      value_.clear();
      inline_.clear();
    } else if (name == "v") {
      inValue_ = true;
    } else if (name == "is") {
      inInline_ = true;
    } else if (name == "t" && inInline_) {
      inText_ = true;
    } else if (name == "rPh") {
      ++phonetic_;
    }
  }
  void End(std::string_view name) override {
    if (name == "v") inValue_ = false;
    else if (name == "is") inInline_ = false;
    else if (name == "t") inText_ = false;
    else if (name == "rPh") --phonetic_;
    else if (name == "c") Cell();
  }
  void Text(std::string_view t) override {
    // Text outside <v> and an inline <t> is ignored, so a cell with a formula yields its stored
    // result and not the formula.
    if (inValue_) value_ += t;
    if (inText_ && phonetic_ == 0) inline_ += t;
    if (value_.size() + inline_.size() > (1u << 20)) Stop = "a cell of the sheet holds more than 1 MB";
  }

 private:
  void Cell() {
    std::string text;
    if (type_ == "s") {
      std::size_t i = SheetCount(value_, strings_.size());
      // Valid indexes run from 0 to the count less one: with 3 strings, 2 is the last good one. An
      // empty value names no string at all.
      if (value_.empty() || i >= strings_.size()) {
        Stop = "a damaged workbook: a cell names shared string " + value_ + ", which does not exist";
        return;
      }
      text = strings_[i];
    } else if (type_ == "inlineStr") {
      text = inline_;
    } else if (type_ == "b") {
      text = value_ == "1" ? "TRUE" : "FALSE";
    } else {
      text = value_;  // a number, a formula's text result or an error such as #DIV/0!
    }
    // When the grid refuses the cell, its reason becomes Stop, which ends the parse and reaches
    // the caller as the error.
    if (!grid_.Set(row_, col_, std::move(text))) Stop = grid_.Error();
  }

  SheetGrid grid_;
  const std::vector<std::string>& strings_;
  std::size_t row_ = 0, col_ = 0;
  std::string type_, value_, inline_;
  bool inValue_ = false, inInline_ = false, inText_ = false;
  int phonetic_ = 0;
};

// A relationship's target as an entry name: relative to xl/, or absolute from the root.
std::string EntryOf(const std::string& target) {
  // Entry names in the archive have no leading slash: "/xl/worksheets/sheet1.xml" just loses it,
  // while "worksheets/sheet1.xml" gets "xl/" in front.
  if (!target.empty() && target[0] == '/') return target.substr(1);
  return "xl/" + target;
}

}  // namespace

bool ReadXlsx(ZipArchive& zip, const std::string& sheet, SheetTable& table, std::string& error) {
  WorkbookHandler wb;
  if (!ParseEntry(zip, "xl/workbook.xml", wb, error)) return false;
  RelsHandler rels;
  if (!ParseEntry(zip, "xl/_rels/workbook.xml.rels", rels, error)) return false;
  if (wb.Sheets.empty()) {
    error = "the workbook has no sheet";
    return false;
  }
  // Points into wb.Sheets, which no longer changes once its part has been parsed. An empty sheet
  // name keeps this first entry.
  const SheetEntry* chosen = &wb.Sheets.front();
  if (!sheet.empty()) {
    chosen = nullptr;
    for (const SheetEntry& s : wb.Sheets)
      if (s.Name == sheet) chosen = &s;
    if (!chosen) {
      std::string names;
      for (const SheetEntry& s : wb.Sheets) names += (names.empty() ? "" : ", ") + s.Name;
      error = "the workbook has no sheet \"" + sheet + "\" (it has " + names + ")";
      return false;
    }
  }
  std::string sheetEntry, stringsEntry;
  for (const auto& r : rels.Rels) {
    if (r.Id == chosen->RelId) sheetEntry = EntryOf(r.Target);
    // Only the end of the type is compared, because the address before it differs between the
    // strict and transitional forms of the format.
    if (r.Type.ends_with("/sharedStrings")) stringsEntry = EntryOf(r.Target);
  }
  if (sheetEntry.empty()) {
    error = "a damaged workbook: sheet \"" + chosen->Name + "\" has no part";
    return false;
  }
  SharedStringsHandler strings;
  // A workbook without shared strings is accepted, as one holding only numbers needs none. If a
  // cell does refer to one, Cell() reports the damage.
  if (!stringsEntry.empty() && zip.Has(stringsEntry) && !ParseEntry(zip, stringsEntry, strings, error))
    return false;
  SheetHandler cells(table, strings.Strings);
  if (!ParseEntry(zip, sheetEntry, cells, error)) return false;
  table.SheetName = chosen->Name;
  return true;
}

}  // namespace brimport
