// The pieces of brimport that decide what a cell, a heading, an encoding and a field
// become.
#include <gtest/gtest.h>

#include "grading/class_spelling.h"
#include "import/cells.h"
#include "import/class_writer.h"
#include "import/columns.h"
#include "import/csv_tokens.h"
#include "import/encodings.h"
#include "import/reporter.h"

namespace brimport {
namespace {

// ReadScoreCell is told by the caller whether a comma is the decimal mark, so "88,5" is 88.5 in
// one call and plain text in the other. A form that looks numeric can still be text: "17/0" has a
// zero divisor, and "1e9" is refused although "1E2" reads as 100.
TEST(ScoreCells, EachFormOfACellReadsAsTheIssueOfItsKind) {
  struct Case {
    const char* cell;
    bool decimalComma;
    CellKind kind;
    // A percent keeps its written figure (85, not 0.85), and only a fraction fills outOf. Missing,
    // excused and text cells all leave a value of 0, so Kind must be looked at before Value is
    // taken as a score.
    double value, outOf;
  } cases[] = {
      {"88", false, CellKind::kNumber, 88, 0},      {" 7.5 ", false, CellKind::kNumber, 7.5, 0},
      {"-5", false, CellKind::kNumber, -5, 0},      {".5", false, CellKind::kNumber, 0.5, 0},
      {"1E2", false, CellKind::kNumber, 100, 0},    {"88,5", true, CellKind::kNumber, 88.5, 0},
      {"88,5", false, CellKind::kText, 0, 0},       {"", false, CellKind::kMissing, 0, 0},
      {"-", false, CellKind::kMissing, 0, 0},       {"EX", false, CellKind::kExcused, 0, 0},
      {"Excused", false, CellKind::kExcused, 0, 0}, {"85%", false, CellKind::kPercent, 85, 0},
      {"17/20", false, CellKind::kFraction, 17, 20}, {"17 / 20", false, CellKind::kFraction, 17, 20},
      {"abc", false, CellKind::kText, 0, 0},        {"1e9", false, CellKind::kText, 0, 0},
      {"12X", false, CellKind::kText, 0, 0},        {"17/0", false, CellKind::kText, 0, 0},
  };
  for (const Case& c : cases) {
    ScoreCell got = ReadScoreCell(c.cell, c.decimalComma);
    EXPECT_EQ(got.Kind, c.kind) << c.cell;
    EXPECT_EQ(got.Value, c.value) << c.cell;
    EXPECT_EQ(got.OutOf, c.outOf) << c.cell;
  }
}

TEST(ScoreCells, NumbersAreWrittenInTheReadersFormAndReadBackTheSame) {
  // The comparison is exact, so FormatScore must write enough digits to tell 88.50000000000001
  // from 88.5.
  for (double v : {0.5, 7.5, 0.1, -5.0, 100.0, 1e-7, 123456789.25, 88.50000000000001})
    EXPECT_EQ(ReadNumber(FormatScore(v), false), v) << FormatScore(v);
  EXPECT_EQ(FormatScore(0.5), "0.5");
  EXPECT_EQ(FormatScore(1e-7), "0.0000001");
  // Negative zero equals zero when compared as a number, so only the text can show that the sign
  // was dropped.
  EXPECT_EQ(FormatScore(-0.0), "0");
}

TEST(Encodings, EveryByteOfWindows1252AndUtf16RoundTrips) {
  std::string all;
  // The range takes in 0x81, 0x8D, 0x8F, 0x90 and 0x9D, to which Windows-1252 assigns no
  // character; they must survive the round trip too.
  for (int b = 1; b < 256; ++b) all += static_cast<char>(b);
  auto d = DecodeBytes(all, Encoding::kWindows1252);
  ASSERT_TRUE(d);
  EXPECT_EQ(EncodeText(d->Text, Encoding::kWindows1252, false), all);
  EXPECT_NE(d->Text.find("\xE2\x82\xAC"), std::string::npos);  // 0x80 is the euro sign

  // The units are little-endian: 3D D8 00 DE is the pair D83D DE00, one character. The unpaired
  // D800 has no valid UTF-8 form, yet the decoded text must carry it so that the same bytes come
  // back.
  std::string u16("\xFF\xFE" "M\0\xFC\0" "\x3D\xD8\x00\xDE" "\x00\xD8" "\t\0", 12);  // M, ü, 😀, a lone surrogate, tab
  auto e = DecodeBytes(u16, std::nullopt);
  ASSERT_TRUE(e);
  EXPECT_EQ(e->Enc, Encoding::kUtf16Le);
  EXPECT_TRUE(e->ByteOrderMark);
  EXPECT_EQ(EncodeText(e->Text, e->Enc, true), u16);
}

TEST(Encodings, DetectionTakesTheMarkThenValidUtf8ThenWindows1252) {
  // The mark is dropped from the text, so it can't become part of the first heading.
  EXPECT_EQ(DecodeBytes("\xEF\xBB\xBFM\xC3\xBCller", std::nullopt)->Text, "M\xC3\xBCller");
  // C3 BC would also decode as two Windows-1252 characters, so UTF-8 has to be tried first.
  EXPECT_EQ(DecodeBytes("M\xC3\xBCller", std::nullopt)->Enc, Encoding::kUtf8);
  auto latin = DecodeBytes("M\xFCller", std::nullopt);
  EXPECT_EQ(latin->Enc, Encoding::kWindows1252);
  EXPECT_EQ(latin->Text, "M\xC3\xBCller");
  // An encoding that the caller names is binding: bytes that don't fit it give no result, with no
  // fallback to Windows-1252.
  EXPECT_FALSE(DecodeBytes("M\xFCller", Encoding::kUtf8));
}

TEST(Csv, QuotesDelimitersAndLineEndsAreKeptWhereTheyStand) {
  std::string text = "a,\"b,\"\"c\"\"\",\r\n\"multi\nline\";x\n\nlast";
  EXPECT_EQ(DetectDelimiter(text), ',');
  auto recs = SplitCsv(text, ',');
  ASSERT_EQ(recs.size(), 4u);
  ASSERT_EQ(recs[0].Fields.size(), 3u);
  EXPECT_EQ(recs[0].Fields[1].Value, "b,\"c\"");
  // Begin and End mark the field as it stands in the input, outer quotes and doubled quotes
  // included, while Value holds it unquoted.
  EXPECT_EQ(text.substr(recs[0].Fields[1].Begin, recs[0].Fields[1].End - recs[0].Fields[1].Begin), "\"b,\"\"c\"\"\"");
  EXPECT_EQ(recs[0].Fields[2].Value, "");
  EXPECT_EQ(recs[0].LineEnd, "\r\n");
  // With a comma as delimiter the semicolon is ordinary text, and what follows the closing quote
  // is joined to the same field.
  EXPECT_EQ(recs[1].Fields[0].Value, "multi\nline;x");
  EXPECT_EQ(recs[1].Line, 2u);
  EXPECT_TRUE(recs[2].Blank());
  EXPECT_EQ(recs[3].Line, 5u);
  EXPECT_EQ(recs[3].LineEnd, "");
  // The commas here are inside quotes or below the heading line, so they don't outweigh the two
  // semicolons.
  EXPECT_EQ(DetectDelimiter("Nom;Prénom;\"a,b\"\n1,2"), ';');
  EXPECT_EQ(DetectDelimiter("Last\tFirst\tQuiz, 1\n"), '\t');
  EXPECT_EQ(CsvQuote("Smith, Jr.", ','), "\"Smith, Jr.\"");
  EXPECT_EQ(CsvQuote("a;b", ','), "a;b");
}

// Matching in any case has to cover accented letters as well, as in "PRÉNOM". A heading that fits
// no other role, such as "Essay 1" or "Meaning of life", is taken as a score column.
TEST(Headings, TheHeadingTableIsRecognisedInAnyCase) {
  struct Case {
    const char* heading;
    Role role;
  } cases[] = {
      {"Last name", Role::kLastName}, {"SURNAME", Role::kLastName},  {"Nachname", Role::kLastName},
      {"Apellido(s)", Role::kLastName}, {"Prénom", Role::kFirstName}, {"PRÉNOM", Role::kFirstName},
      {"Given name", Role::kFirstName}, {"Élève", Role::kName},       {"Schüler", Role::kName},
      {"Student name", Role::kName},  {"Grade level", Role::kClass},  {"Klasse", Role::kClass},
      {"Period", Role::kMajor},       {"Gruppe", Role::kMajor},       {"Letter grade", Role::kGrade},
      {"Note", Role::kGrade},         {"Total", Role::kComputed},     {"Quiz total", Role::kComputed},
      {"%", Role::kComputed},         {"Current Score", Role::kComputed}, {"Final Points", Role::kComputed},
      {"Override", Role::kComputed},  {"Durchschnitt", Role::kComputed}, {"Promedio", Role::kComputed},
      {"Email address", Role::kIdentity}, {"Essay 1", Role::kScore},  {"Meaning of life", Role::kScore},
  };
  for (const Case& c : cases) EXPECT_EQ(SheetHeadingRole(c.heading), c.role) << c.heading;
}

// The limits depend on the kind: a major keeps four characters ("Biology" becomes "Biol") unless
// it is a word and number like "Period 3", and a class keeps two, the last two of a year but the
// first two of a word.
TEST(Fields, WhatTheFormatCannotHoldIsReplacedAndTold) {
  struct Case {
    const char* in;
    FieldKind kind;
    const char* out;
    bool changed;
  } cases[] = {
      {"Van Buren", FieldKind::kName, "Van Buren", false},
      {"O'Brien", FieldKind::kName, "O'Brien", false},
      {"Say \"Hi\"", FieldKind::kName, "Say 'Hi", true},  // the last apostrophe is trimmed
      {"a@b", FieldKind::kName, "a(at)b", true},
      {"Star***s", FieldKind::kName, "Star**s", true},
      {"*Star*", FieldKind::kName, "Star", true},
      {"tab\there", FieldKind::kName, "tab here", true},
      {"Period 3", FieldKind::kMajor, "P3", true},
      {"Section 12", FieldKind::kMajor, "S12", true},
      {"Biology", FieldKind::kMajor, "Biol", true},
      {"2027", FieldKind::kClass, "27", true},
      {"Senior", FieldKind::kClass, "Se", true},
      {"BIOL", FieldKind::kMajor, "BIOL", false},
  };
  for (const Case& c : cases) {
    std::string change;
    EXPECT_EQ(CleanField(c.in, c.kind, change), c.out) << c.in;
    // The change text is the only sign that a field was altered, so it must stay empty when the
    // field comes out as it went in.
    EXPECT_EQ(!change.empty(), c.changed) << c.in << ": " << change;
  }
  std::string change;
  EXPECT_EQ(CleanField(std::string(100, 'a'), FieldKind::kName, change).size(), 80u);
}

// SafeOrder returns positions in book.Students in the order to write them; an empty result means
// that no order meets both rules.
TEST(StudentOrder, TheFirstStudentHasNoNegativeScoreAndTheSecondNoScoreLikeName) {
  auto student = [](const char* last, std::vector<std::optional<double>> scores) {
    GradeStudent s;
    s.LastName = last;
    s.Scores = std::move(scores);
    return s;
  };
  Gradebook book;
  book.Students = {student("Ames", {80}), student("Xu", {70}), student("Baker", {60})};
  // Xu would stand second and reads like the X of a missing score, so Baker moves ahead of it.
  EXPECT_EQ(SafeOrder(book), (std::vector<std::size_t>{0, 2, 1}));
  book.Students = {student("Ames", {-5}), student("Baker", {std::nullopt}), student("2Pac", {1})};
  // A missing score isn't negative, so Baker can lead in place of Ames; "2Pac" is harmless in
  // third place.
  EXPECT_EQ(SafeOrder(book), (std::vector<std::size_t>{1, 0, 2}));
  book.Students = {student("Ames", {80}), student("Baker", {60})};
  EXPECT_EQ(SafeOrder(book), (std::vector<std::size_t>{0, 1}));
  book.Students = {student("Xu", {-5}), student("Ames", {80})};
  EXPECT_TRUE(SafeOrder(book).empty());  // Ames first leaves Xu second
  book.Students = {student("Xu", {-5})};
  EXPECT_TRUE(SafeOrder(book).empty());
}

// The remark that names a test reads back, in brax and in --back alike, as the
// writer wrote it: the title whole (brackets of its own too) and the points possible.
TEST(TestRemarks, EachRemarkTheWriterWritesReadsBackAsItsTitleAndPoints) {
  Gradebook book;
  book.Tests = {{"Essay 1", 100}, {"Lab (week 2)", 12.5}, {"Quiz (take-home)", std::nullopt}, {"Bonus", 1}};
  GradeStudent ann;
  ann.LastName = "Ames";
  ann.FirstName = "Ann";
  ann.Scores.assign(book.Tests.size(), 1.0);
  book.Students = {ann};
  Reporter quiet("g.csv", nullptr);
  WrittenClass written;
  ASSERT_TRUE(WriteClass(book, "Chem", quiet, written));
  std::size_t found = 0;
  // Each pass takes one line without its newline: b is where it starts and e where it ends.
  for (std::size_t b = 0, e; (e = written.Bytes.find('\n', b)) != std::string::npos; b = e + 1) {
    grading::TestRemark remark;
    if (!grading::ParseTestRemark(std::string_view(written.Bytes).substr(b, e - b), 4, remark)) continue;
    // Tests are numbered from 1 in the remark but from 0 in the book.
    const GradeTest& test = book.Tests[static_cast<std::size_t>(remark.Test - 1)];
    EXPECT_EQ(remark.Name, test.Title);
    // Points is the text from the remark, absent when the test has no points possible, so an
    // absent value must match an absent one.
    EXPECT_EQ(remark.Points ? ReadNumber(*remark.Points, false) : std::nullopt, test.PointsPossible) << test.Title;
    ++found;
  }
  // Lines that aren't test remarks are skipped above, so without this count a file holding no
  // remarks at all would pass.
  EXPECT_EQ(found, book.Tests.size()) << written.Bytes;
}

}  // namespace
}  // namespace brimport
