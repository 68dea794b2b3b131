// How big a class may be: the tests per student and the students of a class file,
// one definition for every reader (the grading program's, the roster maker's, the
// checker's and brimport's).
//
// The default limits are 99 tests and 9999 students. BRAX_LIMITS=1990 gives back the
// limits of the 1990 suite (27 tests, 50 students), for a class that must also open in
// an older copy; a class within them reads, shows and prints the same under both.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace grading {

// The most that any setting allows: what fixed tables of one entry per test are sized by.
constexpr int kTestCeiling = 99;
constexpr int kStudentCeiling = 9999;
// The column of each student's average or total, past every test column.
constexpr int kAvgColumn = kTestCeiling + 1;

// The 1990 limits.
constexpr int kTests1990 = 27;
constexpr int kStudents1990 = 50;

struct ClassLimits {
  int Tests = kTestCeiling;
  int Students = kStudentCeiling;
  bool Of1990 = false;  // BRAX_LIMITS=1990
};

// The limits in force. The first call reads BRAX_LIMITS (ReadLimitsSetting), unless a
// program or a test has set them before.
const ClassLimits& Limits();
inline int MaxTests() { return Limits().Tests; }
inline int MaxStudents() { return Limits().Students; }

// Reads BRAX_LIMITS from the environment once; `program` names the program in the one
// line that an unknown value gets on standard error. Each program calls it first thing,
// before the terminal is taken over.
void ReadLimitsSetting(const char* program);
// Sets the limits from a value of BRAX_LIMITS: "" the default, "1990" the old limits;
// anything else is reported on `report` (when not null) and read as the default.
void SetLimits(std::string_view setting, const char* program = "brax",
               std::FILE* report = nullptr);

// The fatal lines for the test past the limit and the student past it.
std::string TooManyScoresLine();    // "More than 99 scores."
std::string TooManyStudentsLine();  // "More than 9999 students."

}  // namespace grading
