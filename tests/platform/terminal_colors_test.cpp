/*
 * Checks ChooseColors against a table of terminal settings, passing each value as an argument, so
 * the result does not depend on the environment the test runs in.
 */
#include <gtest/gtest.h>

#include "platform/terminal/terminal_platform.h"

using namespace platform::terminal;

TEST(TerminalColors, KindAndPaletteFromTheEnvironment) {
  struct Case {
    // Null in these three fields means the variable is unset, which the table keeps apart from an
    // empty string.
    const char* term;
    const char* colorTerm;
    const char* noColor;
    // In each row 0 goes with kMono and 2 with a color mode; "xterm-256color" with "truecolor"
    // drops from 2 to 0 once noColor is "1".
    int kind;
    ColorMode mode;
  } cases[] = {
      {"xterm-256color", nullptr, nullptr, 2, ColorMode::kAnsi16},
      {"xterm-256color", "truecolor", nullptr, 2, ColorMode::kTrueColor},
      {"tmux-256color", "24bit", nullptr, 2, ColorMode::kTrueColor},
      {"linux", "", nullptr, 2, ColorMode::kAnsi16},
      {"xterm-256color", "truecolor", "1", 0, ColorMode::kMono},
      {"xterm", nullptr, "", 2, ColorMode::kAnsi16},  // an empty NO_COLOR does not count
      {"dumb", nullptr, nullptr, 0, ColorMode::kMono},
      {"vt100", nullptr, nullptr, 0, ColorMode::kMono},
      {"xterm-mono", nullptr, nullptr, 0, ColorMode::kMono},
      {nullptr, nullptr, nullptr, 0, ColorMode::kMono},
  };
  for (const Case& c : cases) {
    ColorChoice choice = ChooseColors(c.term, c.colorTerm, c.noColor);
    EXPECT_EQ(choice.videoKind, c.kind) << (c.term ? c.term : "(no TERM)");
    EXPECT_EQ(choice.mode, c.mode) << (c.term ? c.term : "(no TERM)");
  }
}
