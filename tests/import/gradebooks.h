// Gradebooks that the tests write themselves, and what each must become: the
// students with their scores, in the input's order.
#pragma once

#include <cmath>
#include <functional>
#include <ostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "grading/class_reader.h"
#include "import/encodings.h"
#include "platform/class_text.h"
#include "platform/fake_platform.h"

namespace importtest {

struct Expected {
  std::string last, first;  // as code page 437 shows them (the reader's bytes)
  std::vector<std::optional<double>> scores;
};

inline const std::optional<double> X;  // a missing score

// A class file read by the suite's reader as brax reads it.
struct ReadClass {
  std::unique_ptr<grading::ClassData> cls = std::make_unique<grading::ClassData>();
  explicit ReadClass(const std::string& bytes) {
    platform::FakePlatform fake;
    platform::SetCurrent(&fake);
    platform::ClassText text = platform::DecodeClassText(bytes, platform::Encoding::kAuto);
    grading::ReadClassBytes(text.Bytes, "CLASS", *cls, grading::ReaderRules::Grading());
  }
};

inline std::string Cp437(const std::string& utf8) {
  return platform::DecodeClassText(utf8, platform::Encoding::kUtf8).Bytes;
}

// Every expected student is in the class (in any order) with exactly its scores.
inline ::testing::AssertionResult SameStudents(const std::string& classBytes, const std::vector<Expected>& want) {
  ReadClass r(classBytes);
  const grading::ClassData& c = *r.cls;
  if (c.StudentCount != static_cast<int>(want.size()))
    return ::testing::AssertionFailure() << c.StudentCount << " students read, not " << want.size();
  for (const Expected& e : want) {
    int found = 0;
    for (int s = 1; s <= c.StudentCount; ++s)
      if (c.Students[s].LastName == Cp437(e.last).substr(0, 13) && c.Students[s].FirstName == Cp437(e.first).substr(0, 13))
        found = s;
    if (!found) return ::testing::AssertionFailure() << "no student " << e.last << ", " << e.first;
    if (c.TestCount != static_cast<int>(e.scores.size()))
      return ::testing::AssertionFailure() << c.TestCount << " tests read, not " << e.scores.size();
    for (int t = 1; t <= c.TestCount; ++t) {
      double got = c.RawTable[t].Values[found];
      const std::optional<double>& w = e.scores[static_cast<std::size_t>(t - 1)];
      if (w ? got != *w : got != grading::MissingMark)
        return ::testing::AssertionFailure() << e.last << ", test " << t << ": read " << got;
    }
  }
  return ::testing::AssertionSuccess();
}

inline std::string Encode(const std::string& utf8, brimport::Encoding enc, bool mark) {
  return brimport::EncodeText(utf8, enc, mark);
}

// A Canvas export: posting row, points possible, SIS ids, EX cells, computed columns.
inline std::string CanvasExport() {
  return "Student,ID,SIS User ID,SIS Login ID,Section,Essay 1 (2001),Lab \"A\" (2002),Quiz 1 (2003),"
         "Current Score,Unposted Current Score,Final Score,Current Grade\n"
         ",,,,,Manual Posting,,,,,,\n"
         "    Points Possible,,,,,100.00,10.00,20.00,(read only),(read only),(read only),(read only)\n"
         "\"Ames, Ann\",101,S101,aames,Period 3,88.50,7.5,EX,90.2,90.2,88.1,A-\n"
         "\"Xu, Li\",102,S102,lxu,Period 3,-5.00,10,18,60,60,60,D\n"
         "\"M\xC3\xBCller, J\xC3\xB6rg\",103,S103,jmuller,Period 4,,9,17,85,85,85,B\n"
         "\"Van Buren, Martin\",104,,mvanburen,Period 4,70,8,20,80,80,80,B-\n";
}

inline std::vector<Expected> CanvasStudents() {
  return {{"Ames", "Ann", {88.5, 7.5, X}}, {"Xu", "Li", {-5, 10, 18}},
          {"M\xC3\xBCller", "J\xC3\xB6rg", {X, 9, 17}}, {"Van Buren", "Martin", {70, 8, 20}}};
}

// A Moodle export with feedback columns and its timestamp.
inline std::string MoodleExport() {
  return "First name,Surname,ID number,Institution,Department,Email address,"
         "Assignment: Essay 1 (Real),Assignment: Essay 1 (Feedback),Quiz: Week 1 (Real),"
         "Course total (Real),Last downloaded from this course\r\n"
         "Ann,Ames,1001,North High,Science,ann@example.org,80.00,\"Good, clear\",9.50,89.50,1767225600\r\n"
         "Bob,Baker,1002,North High,Science,bob@example.org,-,,7.00,7.00,1767225600\r\n"
         "Chloé,Dupont,1003,North High,Science,chloe@example.org,95.25,Excellent,10.00,105.25,1767225600\r\n";
}

inline std::vector<Expected> MoodleStudents() {
  return {{"Ames", "Ann", {80, 9.5}}, {"Baker", "Bob", {X, 7}}, {"Dupont", "Chlo\xC3\xA9", {95.25, 10}}};
}

// A Google Classroom export: the points row under the heading.
inline std::string ClassroomExport() {
  return "Last Name,First Name,Email Address,Essay 1,Quiz 1\n"
         ",,Points,100,20\n"
         "Ames,Ann,ann@example.org,80,15\n"
         "Xu,Li,li@example.org,,18\n"
         "2Pac,Shakur,tupac@example.org,70,12\n";
}

inline std::vector<Expected> ClassroomStudents() {
  return {{"Ames", "Ann", {80, 15}}, {"Xu", "Li", {X, 18}}, {"2Pac", "Shakur", {70, 12}}};
}

// A spreadsheet's "CSV UTF-8": a byte-order mark, one name column, a section.
inline std::string SheetUtf8Bom() {
  return "\xEF\xBB\xBFName,Section,Essay 1,Quiz,Total\r\n"
         "\"Smith, Jr., Ann\",Period 3,85%,17/20,102\r\n"
         "Li Xu,Period 3,7.5,-,7.5\r\n"
         "\"O'Brien, Sean\",Period 5,100,20,120\r\n";
}

inline std::vector<Expected> SheetUtf8BomStudents() {
  return {{"Smith", "Jr., Ann", {85, 17}}, {"Xu", "Li", {7.5, X}}, {"O'Brien", "Sean", {100, 20}}};
}

// A spreadsheet's "Unicode text": UTF-16LE with a mark, tab-separated, decimal commas.
inline std::string SheetUtf16Tab() {
  return Encode("Nachname\tVorname\tKlasse\tGruppe\tTest 1\tTest 2\r\n"
                "M\xC3\xBCller\tJ\xC3\xB6rg\t10\tA\t88,5\t7\r\n"
                "\xC3\x96zil\tMesut\t10\tB\t90\t\r\n",
                brimport::Encoding::kUtf16Le, true);
}

inline std::vector<Expected> SheetUtf16TabStudents() {
  return {{"M\xC3\xBCller", "J\xC3\xB6rg", {88.5, 7}}, {"\xC3\x96zil", "Mesut", {90, X}}};
}

// A spreadsheet's plain "CSV" in a French locale: Windows-1252, semicolons, decimal
// commas.
inline std::string SheetWindows1252() {
  return Encode("Nom;Pr\xC3\xA9nom;Classe;Groupe;Devoir 1;Devoir 2;Moyenne\r\n"
                "Lef\xC3\xA8vre;Zo\xC3\xA9;2027;Groupe A;12,5;15;13,75\r\n"
                "Dupont;\xC3\x89lodie;2027;Groupe B;9;\"14,25\";11,6\r\n",
                brimport::Encoding::kWindows1252, false);
}

inline std::vector<Expected> SheetWindows1252Students() {
  return {{"Lef\xC3\xA8vre", "Zo\xC3\xA9", {12.5, 15}}, {"Dupont", "\xC3\x89lodie", {9, 14.25}}};
}

// Each gradebook with its file name, its students and a line its report must hold.
struct Form {
  const char* name;
  const char* file;
  std::function<std::string()> bytes;
  std::function<std::vector<Expected>()> students;
  const char* told;  // a line that the report must hold
};

inline const Form kForms[] = {
    {"Canvas", "canvas.csv", CanvasExport, CanvasStudents, "read as a canvas gradebook"},
    {"Moodle", "moodle.csv", MoodleExport, MoodleStudents, "feedback, left out"},
    {"Classroom", "classroom.csv", ClassroomExport, ClassroomStudents, "a row of points possible"},
    {"Utf8Bom", "sheet.csv", SheetUtf8Bom, SheetUtf8BomStudents, "utf-8 (after a byte-order mark)"},
    {"Utf16Tab", "sheet.txt", SheetUtf16Tab, SheetUtf16TabStudents, "fields separated by tab"},
    {"Windows1252", "noten.csv", SheetWindows1252, SheetWindows1252Students, "windows-1252 (guessed)"},
};

inline void PrintTo(const Form& f, std::ostream* os) { *os << f.name; }

}  // namespace importtest
