/*
 * Holds one process-wide set of class limits, settled by an explicit call or else from the
 * environment on first use, and words the fatal lines from it.
 */
#include "grading/class_limits.h"

#include <cstdlib>

namespace grading {

namespace {

ClassLimits Active;
bool Settled = false;

}  // namespace

const ClassLimits& Limits() {
  if (!Settled) ReadLimitsSetting("brax");
  return Active;
}

void ReadLimitsSetting(const char* program) {
  const char* value = std::getenv("BRAX_LIMITS");
  SetLimits(value ? value : "", program, stderr);
}

void SetLimits(std::string_view setting, const char* program, std::FILE* report) {
  // Raised for an unknown value too, so Limits() does not read the environment and report it
  // again.
  Settled = true;
  if (setting == "1990") {
    Active = ClassLimits{kTests1990, kStudents1990, true};
    return;
  }
  Active = ClassLimits{};
  // An unset variable arrives as "" and takes the defaults without a report.
  if (!setting.empty() && report)
    std::fprintf(report,
                 "%s: BRAX_LIMITS=%.*s is not a setting it knows (1990 is); "
                 "the default limits hold: %d tests, %d students\n",
                 program, static_cast<int>(setting.size()), setting.data(), kTestCeiling,
                 kStudentCeiling);
}

// Follows the limits in force: "More than 27 scores." under 1990.
std::string TooManyScoresLine() { return "More than " + std::to_string(MaxTests()) + " scores."; }

std::string TooManyStudentsLine() {
  return "More than " + std::to_string(MaxStudents()) + " students.";
}

}  // namespace grading
