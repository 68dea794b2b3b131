// Finding files and the DOS names of host files, on real folders under a fresh
// temporary folder that each test makes its current folder.
#include <gtest/gtest.h>

#include <chrono>

#include <filesystem>
#include <fstream>
#include <random>

#include "console/files.h"
#include "platform/dos_file.h"
#include "platform/dos_names.h"
#include "platform/fake_platform.h"

namespace fs = std::filesystem;
using namespace console;

namespace {

// Gives each test a fake platform and a fresh folder as the current folder, so relative names in a
// test resolve there. Make puts files into that folder, SetPath sets the PATH that FindOnPath
// reads, and Dos spells a full host path the way the console code expects it. TearDown undoes
// SetUp in an order that matters.
class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetCurrent(&fake);
    old = fs::current_path();
    std::random_device rd;
    // Two random numbers make a clash with another run unlikely; create_directories would accept a
    // folder that already exists and mix in its files.
    dir = fs::temp_directory_path() / ("brax_files_" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(dir);
    fs::current_path(dir);
  }
  void TearDown() override {
    // Leave the folder before deleting it, or the process would be left with a current folder that
    // no longer exists.
    fs::current_path(old);
    fs::remove_all(dir);
    // The fake is a member and dies with the fixture, so the global pointer must be cleared first.
    platform::SetCurrent(nullptr);
  }
  void Make(const fs::path& rel, const std::string& text = "x") {
    fs::create_directories((dir / rel).parent_path());
    // The temporary stream closes at the end of this statement, so the text is on disk when Make
    // returns. An existing file is overwritten.
    std::ofstream(dir / rel) << text;
  }
  void SetPath(const std::string& path) { fake.SetEnvironment({"PATH=" + path}); }
  // The DOS form of a host folder under the temporary one.
  std::string Dos(const fs::path& rel) {
    // Relies on the temporary folder being absolute with a leading slash: /tmp/d/two/sub becomes
    // C:\tmp\d\two\sub.
    std::string s = (dir / rel).string();
    for (char& c : s)
      if (c == '/') c = '\\';
    return "C:" + s;
  }

  platform::FakePlatform fake;
  fs::path old, dir;
};

TEST_F(FilesTest, FindOnPathTriesTheNameThenTheCurrentFolderThenEachPathFolder) {
  Make("CLASS1");
  Make("A/ONLYB");  // decoy: never looked for under this name
  Make("B/INB");
  Make("A/BOTH");
  Make("B/BOTH");
  // The empty entry between A and B must not end the search: INB is in neither the current folder
  // nor A, and is still found as B\INB.
  SetPath("A;;B");
  struct Case {
    std::string name;
    bool found;
    std::string as;
  } cases[] = {
      {"CLASS1", true, "CLASS1"},
      {"C:\\OLD\\CLASS1", true, "CLASS1"},
      {"D:CLASS1", true, "D:CLASS1"},  // the current folder of the one drive
      {"INB", true, "B\\INB"},
      {"BOTH", true, "A\\BOTH"},      // the first folder of the list wins
      {"X:\\Q\\BOTH", true, "A\\BOTH"},
      {"NOWHERE", false, "NOWHERE"},
  };
  for (const auto& c : cases) {
    // FindOnPath rewrites its argument to the name that was found, so each case works on a copy. A
    // failed search leaves the name as given.
    std::string name = c.name;
    EXPECT_EQ(FindOnPath(name), c.found) << c.name;
    EXPECT_EQ(name, c.as) << c.name;
  }
}

TEST_F(FilesTest, FindOnPathWithoutPathTriesNoFolder) {
  Make("B/INB");
  SetPath("");
  std::string name = "INB";
  EXPECT_FALSE(FindOnPath(name));
  // The first call had an empty PATH, this one has no PATH variable at all. The name needs no
  // reset, since a failed search does not change it.
  fake.SetEnvironment({});
  EXPECT_FALSE(FindOnPath(name));
}

TEST_F(FilesTest, FindOnPathReadsAHostFormPath) {
  Make("bin one/CLASS2");
  Make("two/sub/CLASS3");
  // The first entry does not exist and must be passed over; the second has a space in it, which
  // must not split the entry.
  SetPath((dir / "nothing").string() + ":" + (dir / "bin one").string() + ":" +
          (dir / "two" / "sub").string());
  std::string name = "CLASS3";
  ASSERT_TRUE(FindOnPath(name));
  EXPECT_EQ(name, Dos("two/sub") + "\\CLASS3");
  // The result keeps the letters as typed and does not take the host file's spelling.
  name = "class2";  // typed in small letters, the host file in capitals
  ASSERT_TRUE(FindOnPath(name));
  EXPECT_EQ(name, Dos("bin one") + "\\class2");
}

TEST(PathListTest, NextPathDirGivesTheFoldersInOrderThenTheRoot) {
  std::string list = "C:\\DOS;D:\\UTIL";
  EXPECT_EQ(NextPathDir(list), "C:\\DOS\\");
  EXPECT_EQ(NextPathDir(list), "D:\\UTIL\\");
  EXPECT_EQ(NextPathDir(list), "\\");
  list = ";;C:\\BIN\\;;";
  EXPECT_EQ(NextPathDir(list), "\\");
  EXPECT_EQ(list, "C:\\BIN\\;;");
  EXPECT_EQ(NextPathDir(list), "C:\\BIN\\");
  EXPECT_EQ(list, "");
}

// A colon after a drive letter does not separate entries, while in a host list it does. Empty
// entries are dropped, and a relative folder such as rel/b gets no drive.
TEST(PathListTest, HostFormPathsBecomeDosLists) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"C:\\DOS;D:\\UTIL", "C:\\DOS;D:\\UTIL"},
      {"C:\\DOS", "C:\\DOS"},
      {"/usr/bin:/bin", "C:\\usr\\bin;C:\\bin"},
      {"/usr/local/bin", "C:\\usr\\local\\bin"},
      {"/a::rel/b:", "C:\\a;rel\\b"},
      {"C:/DOS", "C:\\DOS"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::DosPathList(c.in), c.out) << c.in;
}

// Needs a file system that tells capitals from small letters, since Class1.txt and CLASS1.TXT must
// exist side by side. Capitals sort first in byte order, so class1.txt, with no exact match, gives
// CLASS1.TXT. BRAX.EXE falls back to the bare name brax, while REPORT.EXE finds a real .exe file.
TEST_F(FilesTest, DosNamesFindHostFiles) {
  Make("Class1.txt", "mixed");
  Make("CLASS1.TXT", "upper");
  Make("class2.txt", "lower");
  Make("Sub Dir/Deeper/bio");
  Make("SUB dir", "a file, first in byte order, never a folder of the path");
  Make("brax", "program");
  Make("report.exe", "dos program");
  struct Case {
    std::string dos, host;
  } cases[] = {
      {"Class1.txt", "Class1.txt"},  // the exact name first
      {"class1.txt", "CLASS1.TXT"},  // else the first match in byte order
      {"CLASS2.TXT", "class2.txt"},
      {"SUB DIR\\DEEPER\\BIO", "Sub Dir/Deeper/bio"},
      {"sub dir/deeper\\BIO", "Sub Dir/Deeper/bio"},
      {"BRAX.EXE", "brax"},
      {"REPORT.EXE", "report.exe"},
      {"NEW.TXT", "NEW.TXT"},  // nothing matches: as written, to be created
      {"SUB DIR\\NEW", "Sub Dir/NEW"},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::HostPath(c.dos), c.host) << c.dos;
  EXPECT_EQ(platform::HostPath(Dos("sub dir\\deeper\\bio")), (dir / "Sub Dir/Deeper/bio").string());
  EXPECT_EQ(platform::HostPath("C:\\"), "/");
}

TEST_F(FilesTest, AFolderThatChangesIsScannedAgain) {
  // A quiet folder's scan is remembered; any change to the folder is seen at once.
  Make("Old/Bio.TXT");
  // Sets the folder's time back an hour, so that it no longer counts as just changed.
  auto quiet = [&] { fs::last_write_time(dir / "Old", fs::file_time_type::clock::now() - std::chrono::hours(1)); };
  quiet();
  EXPECT_EQ(platform::HostPath("OLD\\BIO.TXT"), "Old/Bio.TXT");
  EXPECT_EQ(platform::HostPath("OLD\\BIO.TXT"), "Old/Bio.TXT");
  Make("Old/BIO.txt");  // first in byte order now
  EXPECT_EQ(platform::HostPath("OLD\\BIO.TXT"), "Old/BIO.txt");
  fs::remove(dir / "Old/BIO.txt");
  fs::remove(dir / "Old/Bio.TXT");
  // The folder looks quiet again, but its time is later than the one set by the first call, so the
  // remembered names must not be used.
  quiet();
  EXPECT_EQ(platform::HostPath("OLD\\BIO.TXT"), "Old/BIO.TXT");  // gone: as written
}

TEST_F(FilesTest, HostNamesThatDosCannotHoldStillOpen) {
  // The accented letters are two UTF-8 bytes each; spaces, brackets and the length also break the
  // DOS 8.3 form.
  std::string odd = "r\xC3\xA9sum\xC3\xA9 (2) [final].txt";
  Make(odd, "odd");
  platform::DosFile f;
  EXPECT_EQ(f.OpenRead(odd), platform::kIoOk);
  EXPECT_EQ(f.OpenRead((dir / odd).string()), platform::kIoOk);
  std::string name = (dir / odd).string();
  EXPECT_TRUE(FindOnPath(name));
  EXPECT_TRUE(FileExists("  spaces  ") == false);
}

// The whole name must match, in capitals or small letters: PRNX is an ordinary file although it
// begins with PRN.
TEST(DosNamesTest, DeviceNames) {
  struct Case {
    const char* name;
    platform::DosDevice dev;
  } cases[] = {
      {"PRN", platform::DosDevice::kPrinter},   {"prn", platform::DosDevice::kPrinter},
      {"Lpt1", platform::DosDevice::kPrinter},  {"NUL", platform::DosDevice::kNull},
      {"PRNX", platform::DosDevice::kNone},     {"LPT2", platform::DosDevice::kNone},
      // Only the bare names: with an extension or a folder a name is a file.
      {"LPT1.TXT", platform::DosDevice::kNone}, {"C:\\X\\lpt1", platform::DosDevice::kNone},
      {"nul.dat", platform::DosDevice::kNone},  {"/tmp/x/NUL.TXT", platform::DosDevice::kNone},
      {"prn.txt", platform::DosDevice::kNone},  {"nul.txt.bak", platform::DosDevice::kNone},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::DeviceOf(c.name), c.dev) << c.name;
}

// The program name is dropped, so five entries give four arguments. Only the absolute host path is
// rewritten; a relative one keeps its slash, and a leading quote stays for the caller to read.
TEST(DosNamesTest, ArgumentsInDosForm) {
  const char* argv[] = {"brax", "/home/ann/classes/bio.txt", "class1", "\"REPORT.TXT", "sub/x"};
  auto args = platform::DosArguments(5, const_cast<char**>(argv));
  // Stops the test here on a wrong count, because the lines below index up to 3.
  ASSERT_EQ(args.size(), 4u);
  EXPECT_EQ(args[0], "C:\\home\\ann\\classes\\bio.txt");
  EXPECT_EQ(args[1], "class1");
  EXPECT_EQ(args[2], "\"REPORT.TXT");
  EXPECT_EQ(args[3], "sub/x");
}

TEST_F(FilesTest, CurrentDirTextAndFileTime) {
  fs::create_directories(dir / "Fall");
  fs::current_path(dir / "Fall");
  std::string want = "C:" + (dir / "Fall").string();
  // Builds the expected text by hand: /tmp/d/Fall becomes C:\TMP\D\FALL. Only the letters a to z
  // are raised, 'a' (97) less 32 being 'A' (65).
  for (char& c : want) {
    if (c == '/') c = '\\';
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  EXPECT_EQ(CurrentDirText(), want);

  // Make writes under dir and not into Fall, the current folder now, so the file has to be named
  // by its full path.
  Make("dated");
  DateTimeRec stamp;
  ReadFileTime(Dos("dated"), stamp);
  EXPECT_GE(stamp.Year, 2020);
  EXPECT_GE(stamp.Month, 1);
  // DOS file times store seconds in steps of two, so an odd second cannot occur.
  EXPECT_EQ(stamp.Second % 2, 0);
  // The stamp still holds the time of the first file, so the zeros show that a failed read clears
  // it.
  ReadFileTime("NO SUCH FILE", stamp);
  EXPECT_EQ(stamp.Year + stamp.Month + stamp.Day + stamp.Hour + stamp.Minute + stamp.Second, 0);
}

}  // namespace
