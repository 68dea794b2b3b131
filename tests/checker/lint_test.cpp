// brcheck --lint run as the built program, without a terminal (standard input
// /dev/null, standard output a file): one small class file for each kind of finding,
// with its exact lines and the exit code.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

namespace fs = std::filesystem;

namespace {

struct LintResult {
  int code = -1;
  std::string out, err;
};

class LintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    dir_ = fs::temp_directory_path() / ("lint-" + std::to_string(rd()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::string Write(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
    return name;
  }
  static std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Runs brcheck with these arguments in the test's folder.
  LintResult Run(const std::string& args, const std::string& env = "",
                 const std::string& input = "/dev/null") {
    std::string cmd = "cd '" + dir_.string() + "' && cat " + input + " | " + env + " '" +
                      BRAX_BIN_DIR + "/brcheck' " + args + " >out.txt 2>err.txt";
    int status = std::system(cmd.c_str());
    LintResult r;
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = Slurp(dir_ / "out.txt");
    r.err = Slurp(dir_ / "err.txt");
    return r;
  }
  fs::path dir_;
};

std::string Lines(int from, int to, const std::string& line) {
  std::string text;
  for (int i = from; i <= to; ++i) {
    std::string l = line;
    for (std::size_t at; (at = l.find('#')) != std::string::npos;) l.replace(at, 1, std::to_string(i));
    text += l + "\n";
  }
  return text;
}

std::string Scores(int n) {
  std::string s;
  for (int i = 1; i <= n; ++i) s += ", " + std::to_string(i);
  return s;
}

struct Kind {
  const char* what;
  std::string file;
  std::string out;  // with F for the file's name
  int code;
};

TEST_F(LintTest, EachKindOfFindingWithItsLine) {
  const std::string longText(81, 'w');
  const Kind kinds[] = {
      {"a short line shifts the fields",
       "Smith, John, 95, MATH, 88, 92, 75\nJones, Ann, 96, ENGL, 90, 80\nLee, Kim, 95, BIOL, 70, 71, 72\n",
       "F:2: warning: 6 fields on this line where the first student (line 1) has 7, so \"Lee\" on "
       "line 3 was taken as score 3 of \"Jones\", and every later field shifts\n",
       1},
      {"a long line shifts the fields",
       "Ames, Ann, 92, BIOL, 80, 85\nBaker, Bob, 93, CHEM, 70, 75, 99\nCole, Cy, 94, HIST, 60, 65\n",
       "F:2: warning: 7 fields on this line where the first student (line 1) has 6, so \"99\" on "
       "this line was taken as the last name of a new student, and every later field shifts\n",
       1},
      {"a free layout is no shift",
       "Ames, Ann, 92, BIOL, 80, 85, Baker, Bob, 93, CHEM, 70, 75\nCole, Cy, 94,\nHIST, 60, 65\n",
       "", 0},
      {"scores that are no numbers",
       "Ames, Ann, 92, BIOL, 80, 85%\nBaker, Bob, 93, CHEM, \"\", 7.5+\nCole, Cy, 94, HIST, x, abc\n",
       "F:1: warning: score 2 of \"Ames\" is \"85%\", not a number: it reads as 0\n"
       "F:2: warning: score 1 of \"Baker\" is empty, not a number: it reads as 0\n"
       "F:3: warning: score 2 of \"Cole\" is \"abc\", not a number: it reads as 0\n",
       1},
      {"a class of more than two characters", "Ames, Ann, 1992, BIOL, 80\n",
       "F:1: warning: class \"1992\" of \"Ames\" has more than two characters: it prints as \"19\"\n", 1},
      {"a heading row",
       "Last, First, Year, Major, Test 1, Test 2\nAmes, Ann, 92, BIOL, 80, 85\n",
       "F:1: warning: the first student's line holds words where scores stand (\"Test 1\", "
       "\"Test 2\"): a heading row? It is read as a student, and the class has no tests\n",
       1},
      // Ł shows as its nearest letter, L; the smiley has none.
      {"characters that code page 437 lacks",
       "Ames, \xC5\x81ukasz \xE2\x98\xBA, 92, BIOL, 80\nBaker, Bob, 93, CHEM, 70\n",
       "F:1: note: read as UTF-8\n"
       "F:1: warning: \"\xE2\x98\xBA\" has no code page 437 form: read as \"?\"\n"
       "F:1: note: the name \"\xC5\x81ukasz \xE2\x98\xBA\" shows as \"Lukasz ?\" (exports keep "
       "\"\xC5\x81ukasz \xE2\x98\xBA\")\n",
       1},
      {"text cut at 80 characters",
       "* " + longText + "\nAmes, " + longText + ", 92, BIOL, 80\n***\n" + longText + "\n",
       "F:1: warning: a title of more than 80 characters is cut to 80\n"
       "F:2: warning: a field of more than 80 characters is cut to 80\n"
       "F:2: note: first name \"" + longText.substr(0, 80) + "\" is cut to 13 characters: \"wwwwwwwwwwwww\"\n"
       "F:4: warning: a comment line of more than 80 characters is cut to 80\n",
       1},
      // The count starts with the blank line 1 and the rest of the "***" line.
      {"61 comments", "Ames, Ann, 92, BIOL, 80\n***\n" + Lines(1, 60, "comment #"),
       "F:61: warning: a 61st comment line: brax stops with \"Too Many Comments\"\n", 1},
      {"a file read as UTF-8, with its mark: a note only",
       "\xEF\xBB\xBF* Biolog\xC3\xAD" "a\r\nM\xC3\xBCller, Jos\xC3\xA9, 92, BIOL, 80\r\n",
       "F:1: note: read as UTF-8 (after a byte-order mark)\n", 0},
      {"lone carriage returns: a note",
       "* Bio\rAmes, Ann, 92, BIOL, 80\rBaker, Bob, 93, CHEM, 70\r",
       "F:1: note: lines end with carriage returns alone; each run of them ends a line\n", 0},
  };
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.what);
    Write("F", k.file);
    LintResult r = Run("--lint F");
    EXPECT_EQ(r.out, k.out);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.code, k.code);
  }
}

// Past the limits brax stops; past the 1990 limits only BRAX_LIMITS=1990 (and an older
// copy of the suite) would.
TEST_F(LintTest, TheLimitsOfEachSetting) {
  std::string students;
  for (int s = 1; s <= 10000; ++s) students += "S" + std::to_string(s) + ", F, 92, BIOL, 1\n";
  const char* keep = ", which BRAX_LIMITS=1990 and older copies of the suite keep\n";
  struct {
    std::string what, file, env, out;
    int code;
  } cases[] = {
      {"51 students under 1990", "* Big\n" + Lines(1, 51, "S#, F, 92, BIOL, 80"), "BRAX_LIMITS=1990",
       "F:52: warning: a 51st student: brax stops with \"More than 50 students.\"\n", 1},
      {"28 scores under 1990", "Ames, Ann, 92, BIOL" + Scores(26) + ",\n 27, 28\n", "BRAX_LIMITS=1990",
       "F:2: warning: a 28th score on the first student's line: brax stops with \"More than 27 "
       "scores.\"\n",
       1},
      {"28 scores and 52 students", "Ames, Ann, 92, BIOL" + Scores(26) + ",\n 27, 28\n" +
           Lines(1, 51, "S#, F, 92, BIOL" + Scores(28)), "",
       "F:1: note: 28 scores per student: past the 1990 limit of 27" + std::string(keep) +
           "F:52: note: a 51st student: past the 1990 limit of 50 students" + keep, 0},
      {"10000 students", students, "",
       "F:51: note: a 51st student: past the 1990 limit of 50 students" + std::string(keep) +
           "F:10000: warning: a 10000th student: brax stops with \"More than 9999 students.\"\n", 1},
      {"100 scores", "Ames, Ann, 92, BIOL" + Scores(100) + "\n", "",
       "F:1: warning: a 100th score on the first student's line: brax stops with \"More than 99 "
       "scores.\"\n"
       "F:1: note: 99 scores per student: past the 1990 limit of 27" + std::string(keep), 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Write("F", c.file);
    LintResult r = Run("--lint F", c.env);
    EXPECT_EQ(r.out, c.out);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.code, c.code);
  }
  // An unknown setting is told once and read as the default.
  Write("F", "Ames, Ann, 92, BIOL" + Scores(28) + "\n");
  LintResult r = Run("--lint F F", "BRAX_LIMITS=2000");
  EXPECT_EQ(r.err, "brcheck: BRAX_LIMITS=2000 is not a setting it knows (1990 is); the default "
                   "limits hold: 99 tests, 9999 students\n");
  EXPECT_EQ(r.code, 0);
  EXPECT_NE(r.out.find("F:1: note: 28 scores per student"), std::string::npos) << r.out;
}

TEST_F(LintTest, CleanExamplesSayNothingAndFilesStayAsTheyWere) {
  for (const char* name : {"biology.txt", "chemistry-halves.txt", "history30.txt"}) {
    std::string path = std::string(BRAX_SOURCE_DIR) + "/examples/" + name;
    std::string before = Slurp(path);
    LintResult r = Run("--lint '" + path + "'");
    EXPECT_EQ(r.out, "") << name;
    EXPECT_EQ(r.err, "") << name;
    EXPECT_EQ(r.code, 0) << name;
    EXPECT_EQ(Slurp(path), before) << name;
  }
}

TEST_F(LintTest, TheUtf8ExampleGetsItsNoteOnly) {
  std::string path = std::string(BRAX_SOURCE_DIR) + "/examples/french-utf8.txt";
  LintResult r = Run("--lint '" + path + "'");
  EXPECT_EQ(r.out, path + ":1: note: read as UTF-8\n");
  EXPECT_EQ(r.code, 0);
}

TEST_F(LintTest, UsageErrorsAndUnreadableFiles) {
  Write("shift", "Smith, John, 95, MATH, 88, 92, 75\nJones, Ann, 96, ENGL, 90, 80\nLee, Kim, 95\n");
  struct {
    std::string args;
    int code;
    std::string err;
    bool findings;
  } cases[] = {
      {"--lint", 2, "brcheck: --lint needs the names of the class files (see brcheck --help)\n", false},
      {"--lint --strict shift", 2, "brcheck: unknown option --strict (see brcheck --help)\n", false},
      // An unreadable file is told on standard error; the others are still read.
      {"--lint missing shift", 2, "brcheck: missing: cannot be read: No such file or directory\n", true},
      {"--lint . shift", 2, "brcheck: .: cannot be read: Is a directory\n", true},
      {"--lint -- shift", 1, "", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    LintResult r = Run(c.args);
    EXPECT_EQ(r.code, c.code);
    EXPECT_EQ(r.err, c.err);
    EXPECT_EQ(r.out.find("shift:2: warning: ") == 0, c.findings) << r.out;
  }
}

TEST_F(LintTest, TheEncodingSettingDecides) {
  Write("u", "M\xC3\xBCller, Ann, 92, BIOL, 80\n");
  EXPECT_EQ(Run("--lint u").out, "u:1: note: read as UTF-8\n");
  EXPECT_EQ(Run("--lint u", "BRAX_ENCODING=cp437").out, "");
  LintResult r = Run("--lint u", "BRAX_ENCODING=latin1");
  EXPECT_EQ(r.err, "brcheck: BRAX_ENCODING is none of cp437, utf-8, cp1252 and auto: auto is used\n");
  EXPECT_EQ(r.code, 0);
  // A pipe as the class file.
  r = Run("--lint /dev/stdin", "", "u");
  EXPECT_EQ(r.out, "/dev/stdin:1: note: read as UTF-8\n");

  // A spreadsheet's Windows-1252 file: a note; read right, it has nothing else to say.
  Write("w", "* Bio\nM\xFCller; Jos\xE9; 92; BIOL; 80\n");
  EXPECT_EQ(Run("--lint w").out,
            "w:1: note: read as Windows-1252 (not UTF-8, and every byte beyond ASCII is a letter there)\n");
  EXPECT_EQ(Run("--lint w", "BRAX_ENCODING=cp1252").code, 0);
  // A UTF-8 file with one Latin-1 byte in a comment is read as code page 437 whole:
  // the warning names that byte.
  Write("m", "Dvo\xC5\x99\xC3\xA1k, Ann, 92, BIOL, 80\n***\nabsent, caf\xE9\n");
  r = Run("--lint m");
  EXPECT_EQ(r.out, "m:3: warning: not UTF-8 at line 3, column 12: the whole file was read as code page 437\n");
  EXPECT_EQ(r.code, 1);
}

}  // namespace
