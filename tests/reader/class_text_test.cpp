// The class file's bytes: the choice of encoding for the whole file, the decoding to
// code page 437, the byte-order mark, lone carriage returns; and files that are not
// regular files (FIFOs, devices), read whole within bounds.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "platform/class_text.h"
#include "platform/dos_file.h"
#include "platform/fake_platform.h"
#include "platform/whole_file.h"

using platform::ClassText;
using platform::DecodeClassText;
using platform::Encoding;

namespace {

struct DecodeCase {
  const char* what;
  std::string raw;
  Encoding encoding;
  std::string bytes;  // code page 437
  bool utf8;
  bool cp1252 = false;
};

void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.what; }

class Decode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(Decode, GivesTheCodePageBytes) {
  const DecodeCase& c = GetParam();
  ClassText t = DecodeClassText(c.raw, c.encoding);
  EXPECT_EQ(t.Bytes, c.bytes);
  EXPECT_EQ(t.ReadAsUtf8, c.utf8);
  EXPECT_EQ(t.ReadAsCp1252, c.cp1252);
}

// Where a character shows otherwise, the file's own is kept by its place in the
// decoded bytes; and a UTF-8 file with one stray byte says where that byte is.
TEST(DecodeTest, RespelledCharactersAndTheFirstByteThatIsNotUtf8) {
  ClassText t = DecodeClassText("\xC5\x81, \xC3\xBC\xE2\x98\xBA\n", Encoding::kAuto);
  EXPECT_EQ(t.Bytes, "L, \x81?\n");
  ASSERT_EQ(t.RespelledChars.size(), 2u);
  EXPECT_EQ(t.RespelledChars[0].Offset, 0u);
  EXPECT_EQ(t.RespelledChars[0].Char, U'\u0141');
  EXPECT_EQ(t.RespelledChars[1].Offset, 4u);
  EXPECT_EQ(t.RespelledChars[1].Char, U'\u263A');
  std::string spelled;
  for (std::size_t i = 0; i + 1 < t.Bytes.size(); ++i)  // the line feed left out
    platform::AppendSpelling(t.RespelledChars.data(), t.RespelledChars.data() + t.RespelledChars.size(),
                             i, static_cast<uint8_t>(t.Bytes[i]), spelled);
  EXPECT_EQ(spelled, "\xC5\x81, \xC3\xBC\xE2\x98\xBA");

  ClassText mixed = DecodeClassText("M\xC3\xBCller\n\xC3\xA9t\xC3\xA9 caf\xE9\n", Encoding::kAuto);
  EXPECT_FALSE(mixed.ReadAsUtf8);
  EXPECT_EQ(mixed.NotUtf8Line, 2u);
  EXPECT_EQ(mixed.NotUtf8Column, 8u);  // characters, not bytes
  EXPECT_EQ(DecodeClassText("M\x81ller\n", Encoding::kAuto).NotUtf8Line, 0u);  // no UTF-8 in it
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Decode,
    ::testing::Values(
        DecodeCase{"ascii stays", "Ames, Ann, 92\r\n", Encoding::kAuto, "Ames, Ann, 92\r\n", false},
        DecodeCase{"accented letters", "M\xC3\xBCller, Jos\xC3\xA9, \xC3\x85sa, \xC3\x9F, \xC2\xA3\xC2\xBD",
                   Encoding::kAuto, "M\x81ller, Jos\x82, \x8F" "sa, \xE1, \x9C\xAB", true},
        DecodeCase{"box lines and the no-break space", "\xE2\x95\x94\xE2\x95\x90\xC2\xA0",
                   Encoding::kAuto, "\xC9\xCD\xFF", true},
        // The glyphs of the control codes never become them: ☺ ♪ ◙ → ⌂ and a character
        // the code page lacks with no near form (“) are "?".
        DecodeCase{"control glyphs and missing characters",
                   "\xE2\x98\xBA\xE2\x99\xAA\xE2\x97\x99\xE2\x86\x92\xE2\x8C\x82\xE2\x80\x9Cx",
                   Encoding::kAuto, "??????x", true},
        // Not UTF-8 (a code page 437 file): byte for byte.
        DecodeCase{"code page 437 file", "M\x81ller, \x82t\x82\r\n", Encoding::kAuto,
                   "M\x81ller, \x82t\x82\r\n", false},
        // One bad byte anywhere decides for the whole file.
        DecodeCase{"a bad byte keeps the whole file", "Jos\xC3\xA9\nM\x81ller", Encoding::kAuto,
                   "Jos\xC3\xA9\nM\x81ller", false},
        DecodeCase{"overlong and surrogate forms are no UTF-8", "\xC0\xAF \xED\xA0\x80",
                   Encoding::kAuto, "\xC0\xAF \xED\xA0\x80", false},
        DecodeCase{"byte-order mark skipped", "\xEF\xBB\xBF* Bio\r\nAmes", Encoding::kAuto,
                   "* Bio\r\nAmes", true},
        DecodeCase{"cp437 forced", "\xEF\xBB\xBF" "Jos\xC3\xA9", Encoding::kCp437,
                   "\xEF\xBB\xBF" "Jos\xC3\xA9", false},
        DecodeCase{"utf-8 forced: a bad sequence is one ?", "a\xC3(b\xE2\x82" "c\xFF" "d\xC3\xA9",
                   Encoding::kUtf8, "a?(b?c?d\x82", true},
        // Lone carriage returns end lines; before a line feed and at the end they stay.
        DecodeCase{"lone returns", "* T\rA, B\r\rC, D\r\nE\r\r\nF\r\r", Encoding::kAuto,
                   "* T\nA, B\nC, D\r\nE\r\r\nF\r\r", false},
        DecodeCase{"lone returns in cp437 too", "a\rb", Encoding::kCp437, "a\nb", false},
        // Letters the code page lacks show as their nearest letter there: ř ễ Ş ı Ł Ø ’;
        // ß is in it.
        DecodeCase{"near letters",
                   "Dvo\xC5\x99\xC3\xA1k \xE1\xBB\x85 \xC5\x9E\xC4\xB1 \xC5\x81\xC3\x98 O\xE2\x80\x99Neil \xC3\x9F",
                   Encoding::kAuto, "Dvor\xA0k \x88 Si LO O'Neil \xE1", true},
        // Never a character the reader treats specially: “ ” ‚ „ and the Greek question
        // mark (whose canonical form is ";") stay "?".
        DecodeCase{"no near form that the reader would split at",
                   "\xE2\x80\x9C\xE2\x80\x9D\xE2\x80\x9A\xE2\x80\x9E\xCD\xBE", Encoding::kAuto, "?????", true},
        // Windows-1252: no byte of 0x80-0xA5 and only letters beyond ASCII.
        DecodeCase{"windows-1252 letters", "M\xFCller; Jos\xE9; \xC5sa\r\n", Encoding::kAuto,
                   "M\x81ller; Jos\x82; \x8F" "sa\r\n", false, true},
        DecodeCase{"a code page 437 letter keeps code page 437", "M\xFCller, \x81", Encoding::kAuto,
                   "M\xFCller, \x81", false},
        DecodeCase{"a symbol beyond ASCII keeps code page 437", "Jos\xE9 \xA9", Encoding::kAuto,
                   "Jos\xE9 \xA9", false},
        DecodeCase{"windows-1252 forced", "\x8A\x9A\x92\x93\x80\xE9", Encoding::kCp1252,
                   "Ss'??\x82", false, true},
        // Only the data are decoded: from the Ctrl-Z on, nothing changes.
        DecodeCase{"after ctrl-z", "Jos\xC3\xA9\r\x1a\r\xC3\xA9\rx", Encoding::kAuto,
                   "Jos\x82\r\x1a\r\xC3\xA9\rx", true}));

TEST(DecodeTest, LostCharactersAreKeptWithTheirLines) {
  ClassText t = DecodeClassText("a\xE2\x98\xBA\nb\rc\xE2\x80\x9D\n", Encoding::kAuto);
  ASSERT_EQ(t.LostChars.size(), 2u);
  EXPECT_EQ(t.LostChars[0].Line, 1u);
  EXPECT_EQ(t.LostChars[0].Char, U'\u263A');
  EXPECT_EQ(t.LostChars[1].Line, 3u);  // the lone return ended line 2
  EXPECT_EQ(t.LostChars[1].Char, U'\u201D');
  EXPECT_TRUE(t.LoneReturns);
}

TEST(DecodeTest, TheSettingComesFromTheEnvironment) {
  platform::FakePlatform fake;
  platform::SetCurrent(&fake);
  struct {
    const char* value;
    Encoding encoding;
    bool known;
  } cases[] = {{nullptr, Encoding::kAuto, true},      {"auto", Encoding::kAuto, true},
               {"CP437", Encoding::kCp437, true},     {"utf-8", Encoding::kUtf8, true},
               {"UTF8", Encoding::kUtf8, true},       {"cp1252", Encoding::kCp1252, true},
               {"Windows-1252", Encoding::kCp1252, true}, {"latin1", Encoding::kAuto, false}};
  for (const auto& c : cases) {
    fake.SetEnvironment(c.value ? std::vector<std::string>{std::string("BRAX_ENCODING=") + c.value}
                                : std::vector<std::string>{});
    bool known = false;
    EXPECT_EQ(platform::EncodingSetting(&known), c.encoding) << (c.value ? c.value : "unset");
    EXPECT_EQ(known, c.known) << (c.value ? c.value : "unset");
  }
  platform::SetCurrent(nullptr);
}

// The class files that came before UTF-8 was read (the examples and the fixtures of
// the tests) reach the readers byte for byte as they stand.
TEST(DecodeTest, EveryDosEraClassFileStaysByteForByte) {
  const char* const files[] = {
      "examples/biology.txt",          "examples/chemistry-halves.txt",
      "examples/history30.txt",        "tests/checker/fixtures/big.txt",
      "tests/checker/fixtures/bio.txt", "tests/roster/class30.txt",
      "tests/reports/fixtures/elite.cls", "tests/reports/fixtures/lab12.cls",
      "tests/reports/fixtures/quiz20.cls", "tests/reports/fixtures/weekly25.cls",
      "tests/reliability/corpus/class/dosfile.txt", "tests/reliability/corpus/class/largest.txt",
      "tests/reliability/corpus/class/plain.txt", "tests/fuzz/corpus/class1",
      "tests/fuzz/corpus/class2",
  };
  for (const char* name : files) {
    std::ifstream in(std::string(BRAX_SOURCE_DIR) + "/" + name, std::ios::binary);
    ASSERT_TRUE(in) << name;
    std::string raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ClassText t = DecodeClassText(raw, Encoding::kAuto);
    EXPECT_EQ(t.Bytes, raw) << name;
    EXPECT_FALSE(t.ReadAsUtf8 || t.ByteOrderMark || t.LoneReturns) << name;
  }
}

// --- Files that are not regular files ---------------------------------------------

class StreamTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::ForgetStreams();
    std::random_device rd;
    dir_ = std::filesystem::temp_directory_path() / ("streams-" + std::to_string(rd()));
    std::filesystem::create_directories(dir_);
    fifo_ = (dir_ / "fifo").string();
    ASSERT_EQ(::mkfifo(fifo_.c_str(), 0600), 0);
  }
  void TearDown() override {
    if (writer_.joinable()) writer_.join();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
    platform::ForgetStreams();
  }
  // A writer that opens the FIFO after `delayMs` and writes the text in two pieces.
  void WriteLater(std::string text, int delayMs) {
    writer_ = std::thread([this, text, delayMs] {
      std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
      std::ofstream out(fifo_, std::ios::binary);
      out << text.substr(0, text.size() / 2) << std::flush;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      out << text.substr(text.size() / 2);
    });
  }
  static double Seconds(std::chrono::steady_clock::time_point since) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - since).count();
  }
  std::filesystem::path dir_;
  std::string fifo_;
  std::thread writer_;
};

TEST_F(StreamTest, AFifoIsReadWholeOnceAndTheSearchAndTheReaderSeeTheSameBytes) {
  WriteLater("Ames, Ann, 92, BIOL\n", 100);
  ASSERT_TRUE(platform::FileReadable(fifo_));
  writer_.join();
  std::string bytes;
  EXPECT_EQ(platform::ReadWholeHostFile(fifo_, bytes), platform::kIoOk);
  EXPECT_EQ(bytes, "Ames, Ann, 92, BIOL\n");
  // Taken: the next read waits for a new writer, and with none it is refused.
  platform::WholeFileError error;
  EXPECT_NE(platform::ReadWholeHostFile(fifo_, bytes, &error, 200), platform::kIoOk);
  EXPECT_EQ(error.reason, "nothing arrived within 1 s");
}

TEST_F(StreamTest, NothingArrivingOrTooMuchIsRefusedWithinTheBound) {
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(platform::FileReadable(fifo_, 300));
  EXPECT_LT(Seconds(start), 3.0);
  // A refusal a moment ago answers the next tries of the same search at once.
  start = std::chrono::steady_clock::now();
  EXPECT_FALSE(platform::FileReadable(fifo_, 300));
  EXPECT_LT(Seconds(start), 0.2);

  std::string bytes;
  platform::WholeFileError error;
  start = std::chrono::steady_clock::now();
  EXPECT_EQ(platform::ReadWholeHostFile("/dev/zero", bytes, &error), platform::kIoAccessDenied);
  EXPECT_EQ(error.reason, "more than 16 MB");
  EXPECT_TRUE(bytes.empty());
  EXPECT_LT(Seconds(start), 5.0);
  // Opening a FIFO for reading never waits for a writer.
  platform::DosFile file;
  start = std::chrono::steady_clock::now();
  EXPECT_EQ(file.OpenRead("C:" + fifo_), platform::kIoOk);
  EXPECT_LT(Seconds(start), 1.0);
}

TEST_F(StreamTest, RegularFilesAndDevicesByName) {
  std::ofstream(dir_ / "class.txt", std::ios::binary) << "a\r\nb";
  std::string bytes;
  EXPECT_EQ(platform::ReadWholeHostFile((dir_ / "class.txt").string(), bytes), platform::kIoOk);
  EXPECT_EQ(bytes, "a\r\nb");
  EXPECT_EQ(platform::ReadWholeFile("NUL", bytes), platform::kIoOk);
  EXPECT_EQ(bytes, "");
  EXPECT_NE(platform::ReadWholeFile("PRN", bytes), platform::kIoOk);
  EXPECT_EQ(platform::ReadWholeHostFile(dir_.string(), bytes), platform::kIoAccessDenied);
  EXPECT_EQ(platform::ReadWholeHostFile((dir_ / "none").string(), bytes),
            platform::kIoFileNotFound);
}

}  // namespace
