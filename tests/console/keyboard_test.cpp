/*
 * Checks key reading, line input, key numbers, sounds and timed waits against keys queued
 * beforehand and a virtual clock. The routines under test take their keys from the fake platform's
 * queue, and what is left in it shows where they stopped reading. Sounds are recorded with start
 * and end times, so durations are compared without real waiting. The timed pairs depend on their
 * order: AlertStart comes before AlertFinish, and MarkTime before WaitSinceMark.
 */
#include "console/keyboard.h"

#include <string>
#include <vector>

#include "console/screen.h"
#include "console_fixture.h"

namespace {

using namespace console;
using platform::Key;

// The cast is needed because braces do not allow a char to narrow to uint8_t.
Key K(char c) { return Key{false, static_cast<uint8_t>(c)}; }
// The flag is what separates an extended key from an ordinary one with the same number.
Key X(uint8_t scan) { return Key{true, scan}; }
std::vector<Key> Text(const std::string& s) {
  std::vector<Key> keys;
  for (char c : s) keys.push_back(K(c));
  return keys;
}
// Takes the left list by value and appends to that copy. A bare brace list cannot be an operand,
// so the cases spell out std::vector<Key>.
std::vector<Key> operator+(std::vector<Key> a, const std::vector<Key>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

class KeyboardTest : public ConsoleTest {};

TEST_F(KeyboardTest, InputLine) {
  struct Case {
    const char* name;
    int maxLen;
    std::vector<Key> keys;
    std::string result;
    std::string echo;  // row 10 from column 20 afterwards
    std::size_t beeps;
    // Keys that InputLine did not take; 1 shows that the line ended by its length before the last
    // key.
    std::size_t keysLeft;
  };
  const std::string forty(40, 'k');
  // With a limit of 3, a, b, Backspace, c, d leave "acd": the erased b does not count, d is the
  // third character and the Enter stays unread. Esc returns only its own character, though abc
  // stays on the screen.
  const std::vector<Case> cases = {
      {"40 characters end it without Enter", 40, Text(forty) + Text("!"), forty, forty, 0, 1},
      {"Enter on an empty line", 40, Text("\r"), "", "", 0, 0},
      {"Esc after abc", 40, Text("abc\x1b"), "\x1b", "abc", 0, 0},
      {"Backspace on empty beeps", 40, Text("\b") + Text("z\r"), "z", "z", 1, 0},
      {"Left on empty beeps", 40, std::vector<Key>{X(scan::kLeft)} + Text("z\r"), "z", "z", 1, 0},
      {"F1 and Right beep", 40,
       Text("ab") + std::vector<Key>{X(scan::kF1), X(scan::kRight)} + Text("\r"), "ab", "ab", 2, 0},
      {"Backspace and Left erase", 40,
       Text("abc\b") + std::vector<Key>{X(scan::kLeft)} + Text("d\r"), "ad", "ad", 0, 0},
      {"the MaxLen-th character ends it", 3, Text("ab\bcd") + Text("\r"), "acd", "acd", 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    InitScreen();
    for (const Key& k : c.keys) fake.PressKey(k);
    // PlaceCursor counts from 0, so this is row 10, column 20.
    PlaceCursor(9, 19);
    EXPECT_EQ(InputLine(c.maxLen), c.result);
    // One cell more than the echo is compared and must be blank, so an erased character may not
    // stay visible: "abc" turned into "ad" leaves no c behind.
    EXPECT_EQ(fake.RowText(10).substr(19, c.echo.size() + 1), c.echo + " ");
    EXPECT_EQ(fake.CursorCol(), 19 + static_cast<int>(c.echo.size()));
    EXPECT_EQ(fake.BellCount(), c.beeps);
    EXPECT_EQ(fake.KeysLeft(), c.keysLeft);
  }
}

TEST_F(KeyboardTest, ReadPlainKeyDropsExtendedKeys) {
  for (bool beep : {true, false}) {
    SCOPED_TRACE(beep ? "with beeps" : "silent");
    Restart();
    fake.PressExtended(scan::kF1);
    fake.PressExtended(scan::kUp);
    fake.TypeText("ab");
    EXPECT_EQ(ReadPlainKey(beep), 'a');
    EXPECT_EQ(fake.BellCount(), beep ? 2u : 0u);
    // Only the b is left: the extended keys were taken from the queue, not skipped over.
    EXPECT_EQ(fake.KeysLeft(), 1u);
  }
}

TEST_F(KeyboardTest, ReadKeyExtTellsExtendedKeys) {
  fake.PressExtended(72);
  fake.TypeText("H");  // the same code as an ordinary key
  bool extended = false;
  EXPECT_EQ(ReadKeyExt(extended), 72);
  EXPECT_TRUE(extended);
  EXPECT_EQ(ReadKeyExt(extended), 'H');
  EXPECT_FALSE(extended);
}

TEST_F(KeyboardTest, KeyCodeTable) {
  // 16 is the answer for a code without a number of its own. Of the runs mostly the ends are
  // listed, with their neighbours: 59 to 68 give 17 to 26, while 58 and 69 give 16.
  const std::vector<std::pair<int, int>> table = {
      {72, 0},   {73, 1},   {132, 2},  {71, 3},   {119, 4},  {80, 5},   {81, 6},  {118, 7},
      {79, 8},   {117, 9},  {77, 10},  {116, 11}, {75, 12},  {115, 13}, {82, 14}, {83, 15},
      {59, 17},  {60, 18},  {68, 26},  {94, 27},  {103, 36}, {84, 37},  {93, 46}, {104, 47},
      {113, 56}, {134, 16}, {133, 16}, {0, 16},   {58, 16},  {69, 16},  {70, 16}, {74, 16},
      {76, 16},  {78, 16},  {114, 16}, {120, 16}, {131, 16}, {255, 16},
  };
  for (auto [scanCode, number] : table)
    EXPECT_EQ(KeyCode(static_cast<uint8_t>(scanCode)), number) << "scan code " << scanCode;
}

TEST_F(KeyboardTest, BeepIsThreeShortTones) {
  Beep();
  const auto& t = fake.Tones();
  ASSERT_EQ(t.size(), 3u);
  EXPECT_EQ(t[0].hertz, 1760u);
  EXPECT_EQ(t[0].endMs - t[0].startMs, 10u);
  EXPECT_EQ(t[1].hertz, 440u);
  EXPECT_EQ(t[1].endMs - t[1].startMs, 30u);
  EXPECT_EQ(t[2].hertz, 1760u);
  EXPECT_EQ(t[2].endMs - t[2].startMs, 15u);
  // The three tones count as one bell, so other tests can count beeps directly.
  EXPECT_EQ(fake.BellCount(), 1u);
}

TEST_F(KeyboardTest, AlertTimedAgainstTheClock) {
  // The first tone lasts until 0.47 s after AlertStart, or as long as the caller took;
  // the second half is always 0.20 s silence, 0.72 s tone, 0.72 s silence. The
  // virtual clock moves a hundredth per reading, hence the small allowance.
  struct Case {
    unsigned callerMs;
    // The larger of 470 and callerMs: after 300 ms the tone still has 170 to go, after 1000 ms it
    // stops at once.
    uint64_t firstTone;
  };
  for (const Case& c : {Case{0, 470}, Case{300, 470}, Case{1000, 1000}, Case{1500, 1500}}) {
    SCOPED_TRACE("caller takes " + std::to_string(c.callerMs) + " ms");
    Restart();
    AlertStart();
    fake.Delay(c.callerMs);
    AlertFinish();
    const auto& t = fake.Tones();
    ASSERT_EQ(t.size(), 2u);
    EXPECT_EQ(t[0].hertz, 456u);
    EXPECT_EQ(t[1].hertz, 362u);
    // Never shorter than wanted and at most 30 ms longer, so 470 accepts 470 to 500.
    auto near = [](uint64_t got, uint64_t want) { return got >= want && got <= want + 30; };
    EXPECT_PRED2(near, t[0].endMs - t[0].startMs, c.firstTone);
    EXPECT_PRED2(near, t[1].startMs - t[0].endMs, 200u);
    EXPECT_PRED2(near, t[1].endMs - t[1].startMs, 720u);
    // The closing silence has no tone after it, so it is measured up to the moment AlertFinish
    // returned.
    EXPECT_PRED2(near, fake.ElapsedMs() - t[1].endMs, 720u);
    EXPECT_EQ(fake.BellCount(), 2u);
  }
}

TEST_F(KeyboardTest, WaitsEndAtOnceJustAfterMidnight) {
  platform::Clock early{2026, 9, 14, 1, 0, 1, 0, 0};  // 00:01, inside the first two minutes
  fake.SetClock(early);
  MarkTime();
  // Read after MarkTime, so that the 10 ms allowed below, one clock reading, covers the wait
  // alone.
  uint64_t before = fake.ElapsedMs();
  WaitSinceMark(189);
  EXPECT_LE(fake.ElapsedMs() - before, 10u);

  // A tenth of a second later the time of day starts again at 0 and is smaller than the mark; the
  // wait must still come to an end.
  platform::Clock late{2026, 9, 14, 1, 23, 59, 59, 90};  // a wait that crosses midnight
  fake.SetClock(late);
  MarkTime();
  WaitSinceMark(189);
  EXPECT_LT(fake.ElapsedMs(), 2000u);
}

}  // namespace
