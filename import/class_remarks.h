// What brimport put into a class file's remarks, read back: each student's identity
// (in the reader's order of students) and each test's points possible.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace brimport {

struct ClassRemarks {
  std::vector<std::string> Identities;  // one per student, empty where it has none
  std::vector<std::optional<double>> Points;  // test 1.. as the remarks give them
};

// The class file's bytes as brax reads them. False when it cannot be read.
bool ReadClassRemarks(const std::string& path, ClassRemarks& out, std::string& error);

}  // namespace brimport
