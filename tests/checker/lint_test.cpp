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

// The code starts at -1, which is not an exit status, so a result that was never filled in matches
// none of the expected codes.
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
  // Runs brcheck (or another program) with these arguments in the test's folder.
  LintResult Run(const std::string& args, const std::string& env = "",
                 const std::string& input = "/dev/null", const std::string& program = "brcheck") {
    return RunCommand(env + " '" + BRAX_BIN_DIR + "/" + program + "' " + args, input);
  }
  // Runs a command line in the test's folder, with no printer.
  LintResult RunCommand(const std::string& command, const std::string& input = "/dev/null") {
    std::string cmd = "cd '" + dir_.string() + "' && cat " + input + " | BRAX_PRINTER=prn.out " +
                      command + " >out.txt 2>err.txt";
    int status = std::system(cmd.c_str());
    LintResult r;
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = Slurp(dir_ / "out.txt");
    r.err = Slurp(dir_ / "err.txt");
    return r;
  }
  fs::path dir_;
};

// Makes one line for each number from the first to the last, both included, with the number in
// place of every '#': Lines(1, 2, "S#, F") gives "S1, F" and "S2, F", each with a line end.
std::string Lines(int from, int to, const std::string& line) {
  std::string text;
  for (int i = from; i <= to; ++i) {
    std::string l = line;
    // Digits hold no '#', so each replacement leaves one fewer and the loop ends.
    for (std::size_t at; (at = l.find('#')) != std::string::npos;) l.replace(at, 1, std::to_string(i));
    text += l + "\n";
  }
  return text;
}

// The list begins with a comma so that it can follow the major directly: Scores(3) is ", 1, 2, 3".
std::string Scores(int n) {
  std::string s;
  for (int i = 1; i <= n; ++i) s += ", " + std::to_string(i);
  return s;
}

// One class file with the whole standard output and exit code it must give; the first field only
// names the case in a failure message.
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
       "line 3 was taken as score 3 of \"Jones\", and every later field shifts; give every student as many "
       "fields as the first student, with X for a missing score\n",
       1},
      {"a long line shifts the fields",
       "Ames, Ann, 92, BIOL, 80, 85\nBaker, Bob, 93, CHEM, 70, 75, 99\nCole, Cy, 94, HIST, 60, 65\n",
       "F:2: warning: 7 fields on this line where the first student (line 1) has 6, so \"99\" on "
       "this line was taken as the last name of a new student, and every later field shifts; give "
       "every student as many fields as the first student, with X for a missing score\n",
       1},
      {"a free layout is no shift",
       "Ames, Ann, 92, BIOL, 80, 85, Baker, Bob, 93, CHEM, 70, 75\nCole, Cy, 94,\nHIST, 60, 65\n",
       "", 0},
      {"scores that are no numbers",
       "Ames, Ann, 92, BIOL, 80, 85%\nBaker, Bob, 93, CHEM, \"\", 7.5+\nCole, Cy, 94, HIST, x, abc\n",
       "F:1: warning: score 2 of \"Ames\" is \"85%\", not a number: it reads as 0; write a number, or X for a missing score\n"
       "F:2: warning: score 1 of \"Baker\" is empty, not a number: it reads as 0; write a number, or X for a missing score\n"
       "F:3: warning: score 2 of \"Cole\" is \"abc\", not a number: it reads as 0; write a number, or X for a missing score\n",
       1},
      {"a class of more than two characters", "Ames, Ann, 1992, BIOL, 80\n",
       "F:1: warning: class \"1992\" of \"Ames\" has more than two characters: it prints as \"19\"\n", 1},
      {"a heading row",
       "Last, First, Year, Major, Test 1, Test 2\nAmes, Ann, 92, BIOL, 80, 85\n",
       "F:1: warning: the first student's line holds words where scores stand (\"Test 1\", "
       "\"Test 2\"): a heading row? It is read as a student, and the class has no tests; use "
       "brimport, which reads a spreadsheet's table with its heading row\n",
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

// An empty field is found at every column of a long line, whatever blanks stand in it,
// and only the first of a line is told.
TEST_F(LintTest, AnEmptyFieldAtEveryColumn) {
  const std::string head = "Ames, Ann, 92, BIOL";
  for (const std::string empty : {",,", ", ,", ",   ,", ",\t,"}) {
    for (int at = 1; at <= 20; ++at) {
      std::string line = head;
      for (int t = 1; t <= 20; ++t) line += (t == at ? empty + " " : std::string(", ")) + std::to_string(50 + t);
      line += ",, 1";  // a second empty field on the line
      std::size_t column = line.find(empty) + 2;
      SCOPED_TRACE(line);
      Write("F", "* A title, , with commas *\n" + line + "\n***\n, , a comment\n");
      LintResult r = Run("--lint F");
      EXPECT_EQ(r.out, "F:2: warning: an empty field at column " + std::to_string(column) +
                           " (two separators with nothing between them): the reader skips it, so "
                           "the fields after it shift; write X for a missing score\n");
    }
  }
}

// Past the limits brax stops; past the 1990 limits only BRAX_LIMITS=1990 (and an older
// copy of the suite) would.
TEST_F(LintTest, TheLimitsOfEachSetting) {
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
      {"10000 students", Lines(1, 10000, "S#, F, 92, BIOL, 1"), "",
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
    // Run changes to the test's folder first, so this path must be valid from there as well as for
    // Slurp here.
    std::string path = std::string(BRAX_SOURCE_DIR) + "/examples/" + name;
    // Slurp would give the same empty text twice for a missing example, so it is the checks on err
    // and code that notice one.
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
  // A finding begins with the name as given on the command line, here the whole path.
  EXPECT_EQ(r.out, path + ":1: note: read as UTF-8\n");
  EXPECT_EQ(r.code, 0);
}

TEST_F(LintTest, UsageErrorsAndUnreadableFiles) {
  Write("shift", "Smith, John, 95, MATH, 88, 92, 75\nJones, Ann, 96, ENGL, 90, 80\nLee, Kim, 95\n");
  struct {
    std::string args;
    int code;
    std::string err;
    // True where shift must still have been read. An unreadable file or a usage error gives 2,
    // which outranks the 1 for findings.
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
    // Position 0 means that the output starts with this finding; a text without it gives npos,
    // which also counts as no findings.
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

namespace {

// Each cause that misreads a class, with lint's line for it: the cause where it
// stands and the remedy, not only what it makes of the later fields.
TEST_F(LintTest, EachCauseWithItsRemedy) {
  const Kind causes[] = {
      {"a spreadsheet's heading row", "Last name,First name,Test 1,Test 2\nAmes,Ann,80,90\nBaker,Bob,70,60\n",
       "F:1: warning: the first student's line holds words where scores stand (\"Test 1\", \"Test 2\"): "
       "a heading row? It is read as a student, and the class has no tests; use brimport, which reads "
       "a spreadsheet's table with its heading row\n",
       1},
      {"an empty cell",
       "Ames, Ann, 92, BIOL, 80, 85, 90\nBaker, Bob, 93, CHEM, 70,,60\nCole, Cy, 94, HIST, 60, 65, 70\n",
       "F:2: warning: an empty field at column 26 (two separators with nothing between them): the "
       "reader skips it, so the fields after it shift; write X for a missing score\n",
       1},
      {"an empty cell between tabs, blanks between",
       "Ames\tAnn\t92\tBIOL\t80\t85\nBaker\tBob\t93\tCHEM\t \t60\nCole\tCy\t94\tHIST\t60\t65\n",
       "F:2: warning: an empty field at column 19 (two separators with nothing between them): the "
       "reader skips it, so the fields after it shift; write X for a missing score\n",
       1},
      {"\"\" is an empty field, written on purpose",
       "Ames, Ann, 92, BIOL, 80, 85\nBaker, Bob, 93, CHEM, \"\", 60\n",
       "F:2: warning: score 1 of \"Baker\" is empty, not a number: it reads as 0; write a number, or X "
       "for a missing score\n",
       1},
      {"a decimal comma", "Ames, Ann, 92, BIOL, \"88,5\", 90\nBaker, Bob, 93, CHEM, 70, 75\n",
       "F:1: warning: score 1 of \"Ames\" is \"88,5\", not a number: it reads as 0; write \"88.5\", with "
       "a point\n",
       1},
      {"no major column", "Ames, Ann, 80, 85, 90\nBaker, Bob, 70, 75, 60\n",
       "F:1: warning: the major of every student is a number (\"85\" for \"Ames\"): the class has no "
       "major column, so the first score was taken as the major; write a class and a major before "
       "the scores (for example -- and ----)\n",
       1},
      {"no tests at all", "Ames, Ann, 92, BIOL\nBaker, Bob, 93, CHEM\n",
       "F:1: warning: the class has no tests: the first student's line ends after its major; write "
       "the first student's scores on the line of its major, each starting with a digit or X\n",
       1},
      {"no student", "* Biology 101\n\n",
       "F:1: warning: no student is read from the file: brax shows an empty class; write one student a "
       "line: last name, first name, class, major and the scores, between commas\n",
       1},
      {"a first score of -5", "Ames, Ann, 92, BIOL, -5, 80\nBaker, Bob, 93, CHEM, 70, 75\n",
       "F:1: warning: score 1 of \"Ames\", \"-5\", does not start with a digit, X, \"!\" or \"+\", so the "
       "first student's count of scores stops before it: the class has 0 tests and \"-5\" reads as the "
       "last name of a new student; put first a student whose scores are not negative\n",
       1},
      {"a later first-student score of .5", "Ames, Ann, 92, BIOL, 80, .5\nBaker, Bob, 93, CHEM, 70, 75\n",
       "F:1: warning: score 2 of \"Ames\", \".5\", does not start with a digit, X, \"!\" or \"+\", so the "
       "first student's count of scores stops before it: the class has 1 test and \".5\" reads as the "
       "last name of a new student; write it as \"0.5\"\n",
       1},
      {"a quoted field starting with @",
       "Ames, Ann, 92, BIOL, 80, 85\nBaker, \"@SUM(A1)\", 93, CHEM, 70, 75\nCole, Cy, 94, HIST, 60, 65\n",
       "F:2: warning: the quoted field \"@SUM(A1)\" at column 8 starts with \"@\", which starts a remark "
       "even between double quotes: the rest of the line is left out and the fields after it shift; "
       "write it without the \"@\"\n",
       1},
      {"a teacher's own remark is no fault", "Ames, Ann, 92, BIOL, 80, 85 @ #1 was the lab\n", "", 0},
      {"scores at the marks",
       "Ames, Ann, 92, BIOL, 80, 1000000000\nBaker, Bob, 93, CHEM, -1e9, 5E9\nCole, Cy, 94, HIST, 999999999, 1\n",
       "F:1: warning: score 2 of \"Ames\", \"1000000000\", is at or beyond 10^9 (or -10^9), where brax "
       "keeps its marks of missing and dropped scores: brax refuses the class; write a score between "
       "-10^9 and 10^9\n"
       "F:2: warning: score 1 of \"Baker\", \"-1e9\", is at or beyond 10^9 (or -10^9), where brax keeps "
       "its marks of missing and dropped scores: brax refuses the class; write a score between -10^9 "
       "and 10^9\n"
       "F:2: warning: score 2 of \"Baker\", \"5E9\", is at or beyond 10^9 (or -10^9), where brax keeps "
       "its marks of missing and dropped scores: brax refuses the class; write a score between -10^9 "
       "and 10^9\n",
       1},
      // Scores of plain digits, which the reader takes in runs: each still stands on its
      // own line, and a mark among them is told.
      {"scores that go on past a line end shift the next student",
       "Alpha, a, 9, MAJ, 1, 2, 3\nBeta, b, 9, MAJ, 1\n2, 3, Gamma, c, 9, MAJ, 5, 6, 7\n"
       "Delta, d, 9, MAJ, 1, 2, 3\n",
       "F:2: warning: 5 fields on this line where the first student (line 1) has 7, so \"2\" on "
       "line 3 was taken as score 2 of \"Beta\", and every later field shifts; give every student "
       "as many fields as the first student, with X for a missing score\n",
       1},
      {"a student's scores on lines of their own are no shift",
       "Alpha, a, 9, MAJ, 1, 2, 3\nBeta, b, 9, MAJ,\n1,\n2, 3\nGamma, c, 9, MAJ, 5, 6, 7\n", "", 0},
      {"a plain score at a mark",
       "Ames, Ann, 92, BIOL, 80, 85\nBaker, Bob, 93, CHEM, 70, 60\nCole, Cy, 94, HIST, 1000000000, 5\n",
       "F:3: warning: score 1 of \"Cole\", \"1000000000\", is at or beyond 10^9 (or -10^9), where brax "
       "keeps its marks of missing and dropped scores: brax refuses the class; write a score between "
       "-10^9 and 10^9\n",
       1},
  };
  for (const Kind& k : causes) {
    SCOPED_TRACE(k.what);
    Write("F", k.file);
    LintResult r = Run("--lint F");
    EXPECT_EQ(r.out, k.out);
    EXPECT_EQ(r.code, k.code);
  }
}

// The second student's last name read as one more score of the first student, who
// fixes the count of tests: the field and its line are named, and the knock-on
// findings of the fields after it are not told.
TEST_F(LintTest, ALastNameTakenAsAScore) {
  for (const char* name : {"Xu", "x-ray", "2Pac"}) {
    SCOPED_TRACE(name);
    Write("F", std::string("Ames, Ann, 92, BIOL, 80, 85\n") + name +
                   ", Li, 93, CHEM, 70, 75\nCole, Cy, 94, HIST, 60, 65\n");
    LintResult r = Run("--lint F");
    EXPECT_EQ(r.out, "F:2: warning: \"" + std::string(name) +
                         "\" on line 2 was taken as score 3 of \"Ames\": the first student's scores "
                         "go on over line ends while a field starts with a digit, X, \"!\" or \"+\", "
                         "so the class has a test too many and every later field shifts; put second "
                         "a student whose last name starts with another letter\n");
    EXPECT_EQ(r.code, 1);
  }
  // Scores that go on over the line end are no fault.
  Write("F", "Ames, Ann, 92, BIOL, 80, 85,\n  90, x\nBell, Bo, 93, ART, 1, 2, 3, 4\n");
  EXPECT_EQ(Run("--lint F").out, "");
}

uint32_t Crc32(const std::string& data) {
  uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char c : data) {
    crc ^= c;
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

// A stored zip of these entries, as a spreadsheet program would pack them.
std::string Zip(const std::vector<std::pair<std::string, std::string>>& entries) {
  auto le = [](uint32_t v, int bytes) {
    std::string s;
    for (int i = 0; i < bytes; ++i) s += static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
  };
  std::string body, directory;
  for (const auto& [name, data] : entries) {
    std::string common = le(20, 2) + le(0, 2) + le(0, 2) + le(0, 4) + le(Crc32(data), 4) +
                         le(static_cast<uint32_t>(data.size()), 4) + le(static_cast<uint32_t>(data.size()), 4) +
                         le(static_cast<uint32_t>(name.size()), 2);
    directory += "PK\x01\x02" + le(20, 2) + common + le(0, 2) + le(0, 2) + le(0, 2) + le(0, 2) +
                 le(0, 4) + le(static_cast<uint32_t>(body.size()), 4) + name;
    body += "PK\x03\x04" + common + le(0, 2) + name + data;
  }
  return body + directory + "PK\x05\x06" + le(0, 4) + le(static_cast<uint32_t>(entries.size()), 2) +
         le(static_cast<uint32_t>(entries.size()), 2) + le(static_cast<uint32_t>(directory.size()), 4) +
         le(static_cast<uint32_t>(body.size()), 4) + le(0, 2);
}

// What no reader takes is told in lint and in batch mode, and brax writes nothing.
TEST_F(LintTest, FilesThatAreNoClassFiles) {
  struct {
    const char* name;
    std::string bytes;
    std::string lint;  // the warning, after "F:1: warning: the file is "
    std::string batch; // after "brax: Can't read F: "
  } cases[] = {
      {"an .xls", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1\0\0\0\0", 12),
       "an Excel 97 workbook (.xls), no class file: brax, brroster and brcheck refuse it; save it as "
       ".xlsx, which they read through brimport",
       "an .xls; save it as .xlsx"},
      {"a zip of other things", Zip({{"readme.txt", "hello"}}),
       "a zip archive, no class file: brax, brroster and brcheck refuse it; only .xlsx and .ods "
       "archives are read (through brimport)",
       "a zip archive, no workbook"},
      {"a .docx is no workbook", Zip({{"[Content_Types].xml", "<Types/>"}, {"word/document.xml", "<w/>"}}),
       "a zip archive, no class file: brax, brroster and brcheck refuse it; only .xlsx and .ods "
       "archives are read (through brimport)",
       "a zip archive, no workbook"},
      {"NUL bytes", std::string(64, '\0'),
       "a binary file, no class file: brax, brroster and brcheck refuse it; a class file is plain text",
       "not a text file"},
      {"UTF-16", std::string("\xFF\xFEL\0a\0s\0t\0", 10),
       "a UTF-16 text, no class file: brax, brroster and brcheck refuse it; convert it with brimport, "
       "or save it as UTF-8",
       "UTF-16 text; use brimport"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Write("F", c.bytes);
    LintResult r = Run("--lint F");
    EXPECT_EQ(r.out, "F:1: warning: the file is " + c.lint + "\n");
    EXPECT_EQ(r.code, 1);
    r = Run("--print unweighted -o rep.txt F", "", "/dev/null", "brax");
    EXPECT_EQ(r.err, "brax: Can't read F: " + c.batch + "\n");
    EXPECT_EQ(r.code, 1);
    EXPECT_FALSE(fs::exists(dir_ / "rep.txt"));
  }
}

// A file past the size cap is refused before it is read, however big it claims to be.
TEST_F(LintTest, AFilePastTheCapIsRefusedAtOnce) {
  Write("huge.txt", "Ames, Ann, 92, BIOL, 80\n");
  fs::resize_file(dir_ / "huge.txt", std::uintmax_t(64) << 30);  // sparse: nothing on the disk
  LintResult r = Run("--lint huge.txt");
  EXPECT_EQ(r.err, "brcheck: huge.txt: cannot be read: more than 16 MB\n");
  EXPECT_EQ(r.code, 2);
  r = Run("huge.txt --print unweighted -o rep.txt", "", "/dev/null", "brax");
  EXPECT_EQ(r.err, "brax: Can't read huge.txt: more than 16 MB\n");
  EXPECT_EQ(r.code, 1);
  // Just under the cap the file is read.
  fs::resize_file(dir_ / "huge.txt", (std::uintmax_t(16) << 20));
  EXPECT_NE(Run("--lint huge.txt").code, 2);
}

// Lint's memory is a few words per student, whatever the size of the file.
TEST_F(LintTest, MemoryStaysBoundedByTheStudentsNotTheFile) {
  std::string text = "* Big\n";
  for (int i = 0; text.size() < (std::size_t(10) << 20); ++i)
    text += "Student" + std::to_string(i) + ", First, 92, BIOL" + Scores(27) + "\n";
  Write("big.txt", text);
  for (const char* program : {"brcheck", "brax"}) {
    SCOPED_TRACE(program);
    std::string args = std::string(program) == "brax" ? "big.txt --print unweighted -o rep.txt"
                                                       : "--lint big.txt";
    // Under AddressSanitizer freed memory waits in a quarantine; without it the peak
    // is the program's own (a plain build ignores the setting). Python starts the
    // program and tells its peak: a child forked from this test would count the
    // test's own memory until it runs the program.
    Write("peak.py",
          "import resource, subprocess, sys\n"
          "code = subprocess.run(sys.argv[1:]).returncode\n"
          "open('peak.txt', 'w').write(str(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss))\n"
          "sys.exit(code)\n");
    LintResult r = RunCommand("ASAN_OPTIONS=quarantine_size_mb=0:thread_local_quarantine_size_kb=0 "
                              "python3 peak.py '" + std::string(BRAX_BIN_DIR) + "/" + program +
                              "' " + args);
    EXPECT_EQ(r.code, 1) << r.err;
    EXPECT_NE((r.out + r.err).find("student"), std::string::npos);
    EXPECT_LT(std::stol(Slurp(dir_ / "peak.txt")) / 1024, 64) << "MB at the peak";
  }
}

// Batch mode tells lint's warnings from its own load before it prints; --strict ends
// the run before anything is written.
TEST_F(LintTest, BatchModeTellsTheWarningsFirst) {
  Write("c.txt", "Ames, Ann, 92, BIOL, 80, 85, 90\nBaker, Bob, 93, CHEM, 70,,60\nCole, Cy, 94, HIST, 60, 65, 70\n");
  const std::string warning =
      "c.txt:2: warning: an empty field at column 26 (two separators with nothing between them): "
      "the reader skips it, so the fields after it shift; write X for a missing score\n";
  LintResult r = Run("c.txt --print unweighted -o rep.txt", "", "/dev/null", "brax");
  EXPECT_EQ(r.err, warning);
  EXPECT_EQ(r.code, 0);
  EXPECT_TRUE(fs::exists(dir_ / "rep.txt"));
  fs::remove(dir_ / "rep.txt");
  r = Run("c.txt --strict --print unweighted -o rep.txt --csv c.csv", "", "/dev/null", "brax");
  EXPECT_EQ(r.err, warning + "brax: --strict: 1 warning about c.txt, so nothing is printed\n");
  EXPECT_EQ(r.code, 1);
  EXPECT_FALSE(fs::exists(dir_ / "rep.txt"));
  EXPECT_FALSE(fs::exists(dir_ / "c.csv"));
  // A clean class prints under --strict; a score at a mark is refused with its line.
  Write("c.txt", "Ames, Ann, 92, BIOL, 80, 85\nBaker, Bob, 93, CHEM, 70, 60\n");
  r = Run("c.txt --strict --print unweighted -o rep.txt", "", "/dev/null", "brax");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(r.code, 0);
  Write("c.txt", "Ames, Ann, 92, BIOL, 80, 85\nBaker, Bob, 93, CHEM, 70, 1E9\n");
  r = Run("c.txt --print unweighted -o rep2.txt", "", "/dev/null", "brax");
  EXPECT_EQ(r.err.substr(r.err.find("brax: ")),
            "brax: Score out of range on line 2.\nbrax: Scores must lie between -10^9 and 10^9.\n");
  EXPECT_EQ(r.code, 1);
  EXPECT_FALSE(fs::exists(dir_ / "rep2.txt"));
}

}  // namespace

namespace {

// The workbooks and exports that the readers know for certain go to brimport; with
// no brimport beside the program or along PATH that is a clear refusal, never an
// empty class. A spreadsheet's own CSV with a heading row is not guessed at.
TEST_F(LintTest, WorkbooksAndExportsNeedBrimport) {
  // A copy of the programs with no brimport beside them.
  for (const char* program : {"brcheck", "brax"})
    fs::copy_file(fs::path(BRAX_BIN_DIR) / program, dir_ / program);
  const std::string ods = "application/vnd.oasis.opendocument.spreadsheet";
  struct {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"an .xlsx", Zip({{"[Content_Types].xml", "<Types/>"}, {"_rels/.rels", "<r/>"}, {"xl/workbook.xml", "<w/>"}})},
      {"an .ods", Zip({{"mimetype", ods}, {"content.xml", "<c/>"}})},
      {"Canvas", "Student,ID,SIS User ID,SIS Login ID,Section,Essay 1 (101)\n"
                 "    Points Possible,,,,,100\nAmes Ann,1,s1,ann,A,80\n"},
      {"Canvas with a mark", "\xEF\xBB\xBF\"Student\",\"ID\",\"SIS User ID\",\"SIS Login ID\",\"Section\"\r\n"},
      {"Moodle", "First name,Surname,ID number,Institution,Department,Email address,"
                 "Assignment: Essay 1 (Real),Last downloaded from this course\nAnn,Ames,1,,,a@x,80,1\n"},
      {"Classroom", "Last Name,First Name,Email Address,Essay 1\n,,Points,100\nAmes,Ann,a@x,80\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Write("F", c.bytes);
    LintResult r = RunCommand("PATH=/usr/bin:/bin ./brcheck --lint F");
    EXPECT_EQ(r.err, "brcheck: F: cannot be read: brimport is not installed\n");
    EXPECT_EQ(r.code, 2);
    r = RunCommand("PATH=/usr/bin:/bin ./brax F --print unweighted -o rep.txt");
    EXPECT_EQ(r.err, "brax: Can't read F: brimport is not installed\n");
    EXPECT_EQ(r.code, 1);
    EXPECT_FALSE(fs::exists(dir_ / "rep.txt"));
  }
  // Near misses are plain text: the heading row is lint's own finding.
  Write("F", "Student,ID,SIS User,SIS Login ID,Essay 1\nAmes Ann,1,s1,ann,80\n");
  LintResult r = Run("--lint F");
  EXPECT_EQ(r.err, "");
  EXPECT_NE(r.out.find("a heading row?"), std::string::npos) << r.out;
}

}  // namespace

namespace {

// With the suite's brimport beside the programs, an export and a workbook read as the
// class file it makes: lint says so in a note, and brax prints their scores.
TEST_F(LintTest, ExportsAndWorkbooksAreReadThroughBrimport) {
  if (!fs::exists(fs::path(BRAX_BIN_DIR) / "brimport")) GTEST_SKIP() << "brimport is not built";
  const std::string cell = "<table:table-cell office:value-type=\"string\"><text:p>";
  auto row = [&](std::initializer_list<const char*> cells) {
    std::string r = "<table:table-row>";
    for (const char* c : cells) r += cell + c + "</text:p></table:table-cell>";
    return r + "</table:table-row>";
  };
  const std::string content =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?><office:document-content "
      "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
      "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
      "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><office:body><office:spreadsheet>"
      "<table:table table:name=\"Grades\">" +
      row({"Last name", "First name", "Lab", "Exam"}) + row({"Ames", "Ann", "80", "91"}) +
      row({"Baker", "Bob", "70", "65"}) + "</table:table></office:spreadsheet></office:body></office:document-content>";
  struct {
    const char* name;
    std::string bytes;
    std::string kind;
  } cases[] = {
      {"canvas.csv",
       "Student,ID,SIS User ID,SIS Login ID,Section,Lab (101),Exam (102),Current Score\n"
       "    Points Possible,,,,,100,100,\n\"Ames, Ann\",1,s1,ann,A,80,91,85.5\n\"Baker, Bob\",2,s2,bob,A,70,65,67.5\n",
       "a Canvas export"},
      {"grades.ods", Zip({{"mimetype", "application/vnd.oasis.opendocument.spreadsheet"}, {"content.xml", content}}),
       "an .ods spreadsheet"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Write(c.name, c.bytes);
    LintResult r = Run(std::string("--lint ") + c.name);
    EXPECT_EQ(r.out, std::string(c.name) + ":1: note: read through brimport, as " + c.kind +
                         ": the lines are those of the class file it makes\n");
    EXPECT_EQ(r.code, 0);
    r = Run(std::string(c.name) + " --print unweighted -o -", "", "/dev/null", "brax");
    EXPECT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find("Ames, Ann"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("|  80|  91|  171|"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("|  70|  65|  135|"), std::string::npos) << r.out;
  }
  // A cell that brimport could not take is its own warning, on the export's line.
  Write("cw.csv", "Student,ID,SIS User ID,SIS Login ID,Section,Lab (101),Exam (102)\n"
                  "\"Ames, Ann\",1,s1,ann,A,80,abc\n\"Baker, Bob\",2,s2,bob,A,70,65\n");
  LintResult warned = Run("--lint cw.csv");
  EXPECT_EQ(warned.code, 1);
  EXPECT_EQ(warned.out.rfind("cw.csv:2: warning: ", 0), 0u) << warned.out;
  EXPECT_NE(warned.out.find("\"abc\""), std::string::npos) << warned.out;
  // brimport's refusal is the reason, and no class is read.
  Write("empty.csv", "Student,ID,SIS User ID,SIS Login ID,Section\n");
  LintResult r = Run("--lint empty.csv");
  EXPECT_EQ(r.code, 2);
  EXPECT_EQ(r.err.rfind("brcheck: empty.csv: cannot be read: brimport", 0), 0u) << r.err;
}

}  // namespace
