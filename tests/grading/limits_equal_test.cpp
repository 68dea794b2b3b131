// A class within the 1990 limits is the same class under both settings: the same
// screens (characters and colours, before every key) and the same printed bytes, for
// the examples and a class of 50 students and 27 tests, through one walk over the
// menus, the viewer, the statistics, the weights and every printed report.
#include <cstring>
#include <memory>
#include <fstream>
#include <sstream>

#include "brax_fixture.h"
#include "console/keyboard.h"
#include "grading/class_limits.h"

namespace {

namespace scan = console::scan;

// Keys come only when the program reads one: none is seen waiting while a report
// prints (a waiting key there would be taken as the user's Esc check).
class KeysWhenAsked : public HookedFakePlatform {
 public:
  bool KeyPressed() override { return false; }
};

struct Walk {
  std::vector<std::string> screens;  // the 4000 bytes of text memory before each key
  std::string printed;               // the output file
};

class LimitsEqualTest : public BraxTest {
 protected:
  void Keys(const std::string& text) { walker_->TypeText(text); }
  void Moves(std::initializer_list<uint8_t> codes) {
    for (uint8_t c : codes) walker_->PressExtended(c);
  }
  // The viewer's keys, each way and to each end, then Esc.
  void ViewerTour() {
    Moves({scan::kDown, scan::kPgDn, scan::kCtrlEnd, scan::kUp, scan::kPgUp, scan::kCtrlHome,
           scan::kRight, scan::kCtrlRight, scan::kEnd, scan::kLeft, scan::kCtrlLeft, scan::kHome});
    Keys("\x1b");
  }

  Walk WalkThrough(const std::string& classFile, const std::string& setting) {
    grading::SetLimits(setting);
    grading::ResetBraxState();
    walker_ = std::make_unique<KeysWhenAsked>();
    platform::SetCurrent(walker_.get());
    console::ResetConsoleState();
    walker_->SetClock(platform::Clock{1990, 1, 5, 5, 15, 5, 0, 0});
    std::filesystem::remove(dir_ / "out.txt");
    Walk walk;
    walker_->beforeKey = [&] {
      walk.screens.emplace_back(reinterpret_cast<const char*>(walker_->TextMemory()), 4000);
    };
    Keys("us");  // the unweighted table on the screen
    ViewerTour();
    Keys("up");  // and printed
    Keys("d");   // the statistics
    ViewerTour();
    Keys("h");                 // the histograms, printed
    Keys("g1\rsy");            // the graph of test 1 on the screen, with names
    ViewerTour();
    Keys("g1\rpn");            // and printed, without names
    Keys("sp");                // the SAT-type conversion, printed
    Keys("m");                 // the cover sheet
    Keys("w");                 // the weights: automatic weights, the grid
    Keys("w");
    Moves({scan::kDown, scan::kRight, scan::kEnd, scan::kPgDn, scan::kHome});
    Keys("\n\r\r");            // kept (Ctrl-Enter); the missing value; the omit count
    Keys("ps");                // the processed table on the screen
    ViewerTour();
    Keys("pp");                // and printed
    Keys("\x1b");
    bool waiting = false;
    try {
      grading::RunBrax({classFile, "\"out.txt\""});
    } catch (const platform::KeysExhausted&) {
      waiting = true;
    }
    EXPECT_TRUE(waiting) << "the program ended before the last key";
    walk.printed = ReadFile("out.txt");
    grading::ResetBraxState();
    console::ResetConsoleState();
    platform::SetCurrent(&fake);
    grading::SetLimits("");
    return walk;
  }
  std::unique_ptr<KeysWhenAsked> walker_;
};

TEST_F(LimitsEqualTest, ScreensAndPrintedBytesAreTheSameUnder1990) {
  WriteFile("fifty.txt", MakeClass(50, 27, "Fifty by twenty-seven", 3));
  std::vector<std::string> classes{"fifty.txt"};
  for (const char* name : {"biology.txt", "chemistry-halves.txt", "history30.txt", "french-utf8.txt"}) {
    std::ifstream in(std::string(BRAX_SOURCE_DIR) + "/examples/" + name, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    ASSERT_FALSE(bytes.str().empty()) << name;
    WriteFile(name, bytes.str());
    classes.push_back(name);
  }
  for (const std::string& name : classes) {
    SCOPED_TRACE(name);
    Walk now = WalkThrough(name, "");
    Walk old = WalkThrough(name, "1990");
    // The walk reached its last key, and every printed report.
    EXPECT_EQ(now.screens.size(), 86u);
    EXPECT_GE(std::count(now.printed.begin(), now.printed.end(), '\f'), 6);
    ASSERT_EQ(now.screens.size(), old.screens.size());
    for (std::size_t i = 0; i < now.screens.size(); ++i)
      ASSERT_EQ(now.screens[i], old.screens[i]) << "the screen before key " << i + 1;
    EXPECT_EQ(now.printed, old.printed);
  }
}

}  // namespace
