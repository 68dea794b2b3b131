// A gradebook as brimport understands it, whatever its source: the tests with their
// titles and points possible, and the students with their fields, identity and scores.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace brimport {

struct GradeTest {
  std::string Title;
  std::optional<double> PointsPossible;
};

struct GradeStudent {
  std::string LastName, FirstName, ClassYear, Major, Grade;
  std::string Identity;                     // LMS id, SIS id, login or e-mail
  std::vector<std::optional<double>> Scores;  // one per test; nothing: missing (X)
  std::size_t Row = 0;                      // where it stands in the input
  std::size_t Index = 0;                    // its row in the table
  std::vector<std::string> Identities;      // every identity cell of its row
};

struct Gradebook {
  std::vector<GradeTest> Tests;
  std::vector<GradeStudent> Students;
  bool HasClassColumn = false, HasMajorColumn = false, HasGradeColumn = false;
  static constexpr std::size_t kNoRow = ~std::size_t(0);
  std::size_t PointsRow = kNoRow;  // the table's row of points possible
};

}  // namespace brimport
