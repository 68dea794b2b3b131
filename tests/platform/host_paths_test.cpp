/*
 * Checks the path helpers as pure text work: splitting off folder and name, replacing the
 * extension, adding a number and resolving dot steps.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include "platform/host_paths.h"

namespace {

struct PathCase {
  const char* path;
  const char* folder;
  const char* name;
  const char* csv;       // WithExtension(path, ".csv")
  const char* numbered;  // NumberedName(path, 2)
};

TEST(HostPaths, FolderNameExtensionAndNumber) {
  // Only a dot inside the last name starts an extension: "a.b.txt" loses just ".txt", the dot in
  // "class.d" belongs to the folder, and the leading dots of ".marks" and ".." count as part of
  // the name.
  const PathCase cases[] = {
      {"biology.txt", ".", "biology.txt", "biology.csv", "biology-2.txt"},
      {"/tmp/report.pdf", "/tmp", "report.pdf", "/tmp/report.csv", "/tmp/report-2.pdf"},
      {"/brax", "/", "brax", "/brax.csv", "/brax-2"},
      {"class.d/marks", "class.d", "marks", "class.d/marks.csv", "class.d/marks-2"},
      {"a/.marks", "a", ".marks", "a/.marks.csv", "a/.marks-2"},
      {"a.b.txt", ".", "a.b.txt", "a.b.csv", "a.b-2.txt"},
      {"dir/..", "dir", "..", "dir/...csv", "dir/..-2"},
  };
  for (const PathCase& c : cases) {
    EXPECT_EQ(platform::FolderOf(c.path), c.folder) << c.path;
    EXPECT_EQ(platform::NameOf(c.path), c.name) << c.path;
    EXPECT_EQ(platform::WithExtension(c.path, ".csv"), c.csv) << c.path;
    EXPECT_EQ(platform::NumberedName(c.path, 2), c.numbered) << c.path;
    // Number 0 means the path itself, unchanged.
    EXPECT_EQ(platform::NumberedName(c.path, 0), c.path);
  }
}

TEST(HostPaths, ShownFromTheRootWithoutDotSteps) {
  EXPECT_EQ(platform::ShownPath("/a/./b/../c//d.csv"), "/a/c/d.csv");
  EXPECT_EQ(platform::ShownPath("/.."), "/");
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  // In the root folder the separator is already there, and adding another would expect "//x.csv".
  EXPECT_EQ(platform::ShownPath("x.csv"), std::string(cwd) == "/" ? "/x.csv" : std::string(cwd) + "/x.csv");
  EXPECT_FALSE(platform::OwnHostFolder().empty());
}

}  // namespace
