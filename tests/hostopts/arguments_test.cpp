// The host's command line read into the DOS form the programs take.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/dos_names.h"

namespace {

using Args = std::vector<std::string>;

TEST(ReadProgramArgumentsTest, OutputOptionsBecomeTheQuotedArgumentInTheirPlace) {
  struct Case {
    Args host;
    Args dos;
  } cases[] = {
      {{"c.txt", "-o", "r.txt"}, {"c.txt", "\"r.txt\""}},
      {{"--output=r.txt", "c.txt"}, {"\"r.txt\"", "c.txt"}},
      {{"c.txt", "--output", "r.txt"}, {"c.txt", "\"r.txt\""}},
      // The DOS forms pass as they are, beside the options; the last one wins later.
      {{"c.txt", "\"a.txt\"", "-o", "b.txt"}, {"c.txt", "\"a.txt\"", "\"b.txt\""}},
      {{"\"r.txt", "c.txt"}, {"\"r.txt", "c.txt"}},
      // Host paths from the root take the DOS form, in an option, quoted, or bare.
      {{"-o", "/tmp/r.txt"}, {"\"C:\\tmp\\r.txt\""}},
      {{"--output=/tmp/r.txt"}, {"\"C:\\tmp\\r.txt\""}},
      {{"\"/tmp/r.txt\"", "/home/t/c.txt"}, {"\"C:\\tmp\\r.txt\"", "C:\\home\\t\\c.txt"}},
      {{"\"/tmp/r.txt"}, {"\"C:\\tmp\\r.txt"}},
      {{"x\"/tmp/r\"y"}, {"x\"C:\\tmp\\r\"y"}},
      // "--" ends the options and is dropped; what follows stands as it is.
      {{"--", "-o"}, {"-o"}},
      {{"-o", "r.txt", "--", "--output=x", "--"}, {"\"r.txt\"", "--output=x", "--"}},
      {{"--", "/tmp/c.txt"}, {"C:\\tmp\\c.txt"}},
      // The value of -o is the next argument, whatever it looks like.
      {{"-o", "-o"}, {"\"-o\""}},
      // A lone "-" is a name; after "--" a dash starts a name too.
      {{"-", "--", "-x", "--out=r"}, {"-", "-x", "--out=r"}},
      {{}, {}},
  };
  for (const Case& c : cases) {
    platform::ProgramArguments got = platform::ReadProgramArguments(c.host, true);
    EXPECT_EQ(got.error, "") << ::testing::PrintToString(c.host);
    EXPECT_EQ(got.args, c.dos) << ::testing::PrintToString(c.host);
  }
}

TEST(ReadProgramArgumentsTest, UnsoundOutputOptionsAreErrors) {
  struct Case {
    Args host;
    const char* error;
  } cases[] = {
      {{"c.txt", "-o"}, "-o needs the name of the output file"},
      {{"--output"}, "--output needs the name of the output file"},
      {{"--output="}, "--output needs the name of the output file"},
      {{"-o", "", "c.txt"}, "-o needs the name of the output file"},
      {{"-o", "a\"b"}, "the name of the output file cannot hold a double quote"},
      {{"--output=\"r.txt\""}, "the name of the output file cannot hold a double quote"},
      {{"--", "c.txt", "\"r.txt\""}, "a class file name cannot hold a double quote: \"r.txt\""},
      // A drive letter would be dropped on the host: refused, never lost.
      {{"-o", "a:b.txt"}, "-o a:b.txt: a drive letter names no place here (./a:b.txt is a file of that name)"},
      // Anything else that looks like an option is one this program does not know:
      // no attached form ("-oreport.txt" is never "-o report.txt"), no abbreviation.
      {{"c.txt", "-oreport.txt"}, "unknown option -oreport.txt"},
      {{"--out=r", "c.txt"}, "unknown option --out=r"},
      {{"-x", "--", "c.txt"}, "unknown option -x"},
      {{"c.txt", "-\"r.txt\""}, "unknown option -\"r.txt\""},
      {{"--bogus", "-o", "r.txt"}, "unknown option --bogus"},
  };
  for (const Case& c : cases) {
    platform::ProgramArguments got = platform::ReadProgramArguments(c.host, true);
    EXPECT_EQ(got.error, c.error) << ::testing::PrintToString(c.host);
    EXPECT_TRUE(got.args.empty() || !got.error.empty());
  }
}

TEST(ReadProgramArgumentsTest, WithoutTheOutputOptionOnlyTheEndOfOptionsIsRead) {
  // The checker and the installer: quotes are not read, "--" still ends the options.
  struct Case {
    Args host;
    Args dos;
  } cases[] = {
      {{"c.txt", "\"/tmp/x\""}, {"c.txt", "\"/tmp/x\""}},
      {{"--", "--", "/tmp/c.txt"}, {"--", "C:\\tmp\\c.txt"}},
      {{"--", "-o", "r.txt"}, {"-o", "r.txt"}},
      {{"-"}, {"-"}},
  };
  for (const Case& c : cases) {
    platform::ProgramArguments got = platform::ReadProgramArguments(c.host, false);
    EXPECT_EQ(got.error, "");
    EXPECT_EQ(got.args, c.dos) << ::testing::PrintToString(c.host);
  }
  // The output option is not theirs: "-o" is an unknown option there.
  for (const Args& host : {Args{"-o", "r.txt"}, Args{"c.txt", "--output=r.txt"}}) {
    platform::ProgramArguments got = platform::ReadProgramArguments(host, false);
    EXPECT_EQ(got.error, "unknown option " + host[host[0] == "-o" ? 0 : 1]);
  }
}

}  // namespace
