/*
 * Turns the content.xml of an OpenDocument archive into table rows in one pass. ReadOds runs the
 * XML parser over the entry, and the handler keeps its place in flags: inside the chosen table, a
 * cell, a paragraph. A cell's text gathers between its start and end tags, and the value goes to
 * the grid at the end tag, at the row and column counted so far. Repeat counts move those
 * positions on even where no value is stored.
 */
#include "import/ods_reader.h"

#include <algorithm>

#include "import/sheet_grid.h"
#include "import/xml_stream.h"

namespace brimport {

namespace {

// A repeat count: at least 1.
std::size_t Repeat(std::string_view digits) { return std::max<std::size_t>(SheetCount(digits, 1), 1); }

class ContentHandler : public XmlHandler {
 public:
  ContentHandler(SheetTable& table, const std::string& sheet) : table_(table), grid_(table), sheet_(sheet) {}
  bool Found() const { return found_; }

  void Start(std::string_view name, const XmlAttributes& a) override {
    if (name == "table" && !done_) {
      std::string n(Attribute(a, "name"));
      // An empty sheet name takes the first table. Once one is found, later tables are passed
      // over.
      if (!found_ && (sheet_.empty() || n == sheet_)) {
        found_ = inTable_ = true;
        table_.SheetName = n;
      }
      return;
    }
    if (!inTable_) return;
    if (name == "table-row") {
      // row_ is the first row of the repeated group: after row 4, a repeat of 3 makes it 5, the
      // values go to rows 5, 6 and 7, and the row's end tag leaves row_ at 7.
      rowRepeat_ = Repeat(Attribute(a, "number-rows-repeated"));
      col_ = 0;
      ++row_;
    } else if (name == "table-cell" || name == "covered-table-cell") {
      cellRepeat_ = Repeat(Attribute(a, "number-columns-repeated"));
      std::string_view type = Attribute(a, "value-type");
      // Numbers keep the exact value attribute, not the rounded or formatted text shown. Other
      // types, percentages included, keep their text.
      number_ = (type == "float" || type == "currency") ? std::string(Attribute(a, "value")) : std::string();
      text_.clear();
      paragraphs_ = 0;
      inCell_ = true;
    } else if (inCell_ && name == "p") {
      if (paragraphs_++) text_ += '\n';
      inP_ = true;
    } else if (inP_ && name == "s") {
      // A run of spaces is cut to 1000, so a huge count cannot fill memory before Text checks the
      // size.
      text_.append(Repeat(Attribute(a, "c")) > 1000 ? 1000 : Repeat(Attribute(a, "c")), ' ');
    } else if (inP_ && name == "tab") {
      text_ += '\t';
    } else if (inP_ && name == "line-break") {
      text_ += '\n';
    }
  }
  void End(std::string_view name) override {
    if (!inTable_) return;
    if (name == "table") {
      inTable_ = false;
      done_ = true;
    } else if (name == "p") {
      inP_ = false;
    } else if (name == "table-cell" || name == "covered-table-cell") {
      inCell_ = false;
      std::string value = number_.empty() ? text_ : number_;
      for (std::size_t k = 0; k < cellRepeat_ && Stop.empty(); ++k) {
        ++col_;
        if (value.empty()) {
          col_ += cellRepeat_ - k - 1;  // empty cells only move on
          break;
        }
        // A repeated row holds the same cells in each of its rows.
        for (std::size_t r = 0; r < rowRepeat_ && Stop.empty(); ++r)
          if (!grid_.Set(row_ + r, col_, value)) Stop = grid_.Error();
      }
    } else if (name == "table-row") {
      // Holding the row just past the bound keeps the sum from growing without end, while a value
      // in any later row still makes the grid refuse it.
      row_ += rowRepeat_ - 1;
      if (row_ > kMaxCells) row_ = kMaxCells + 1;
    }
  }
  void Text(std::string_view t) override {
    if (inP_) text_ += t;
    // The limit counts the bytes of one cell, since text_ is cleared at each cell's start.
    if (text_.size() > (1u << 20)) Stop = "a cell of the sheet holds more than 1 MB";
  }

 private:
  SheetTable& table_;
  SheetGrid grid_;
  const std::string& sheet_;
  bool found_ = false, inTable_ = false, done_ = false, inCell_ = false, inP_ = false;
  std::size_t row_ = 0, col_ = 0, rowRepeat_ = 1, cellRepeat_ = 1;
  int paragraphs_ = 0;
  std::string number_, text_;
};

}  // namespace

bool ReadOds(ZipArchive& zip, const std::string& sheet, SheetTable& table, std::string& error) {
  ContentHandler content(table, sheet);
  if (!ParseEntry(zip, "content.xml", content, error)) return false;
  if (!content.Found()) {
    error = sheet.empty() ? "the spreadsheet has no table"
                          : "the spreadsheet has no sheet \"" + sheet + "\"";
    return false;
  }
  return true;
}

}  // namespace brimport
