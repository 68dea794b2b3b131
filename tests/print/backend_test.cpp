// The printer backend through brprint, end to end: the roster maker runs on a real
// terminal (tmux) with BRAX_PRINTER='|brprint -o ...', and every roster it prints
// becomes a PDF of its own. Also the streams the roster maker writes to a file,
// each of its six layouts, through brprint.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "process_helpers.h"

namespace {

using proc::Quote;
using proc::TempDir;

const std::string kClass = std::string(BRAX_SOURCE_DIR) + "/tests/roster/class30.txt";

class Tmux {
 public:
  explicit Tmux(const TempDir& dir) : dir_(dir), server_("brprint-e2e-" + dir.path().filename().string()) {}
  ~Tmux() { proc::Run(dir_, Cmd() + " kill-server 2> /dev/null"); }

  std::string Cmd() const { return "tmux -L " + Quote(server_) + " -f /dev/null"; }
  int Start(const std::string& script) {
    proc::WriteFile(dir_ / "run.sh", script);
    return proc::Run(dir_, Cmd() + " new-session -d -x 80 -y 25 " + Quote("sh " + (dir_ / "run.sh").string()));
  }
  void Keys(const std::string& keys) { proc::Run(dir_, Cmd() + " send-keys " + keys); }
  std::string Screen() {
    proc::Run(dir_, Cmd() + " capture-pane -p > " + Quote((dir_ / ".screen").string()));
    return proc::ReadFile(dir_ / ".screen");
  }
  // Waits up to ten seconds for a text on the screen.
  bool WaitFor(const std::string& text) {
    for (int i = 0; i < 200; ++i) {
      if (Screen().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

 private:
  const TempDir& dir_;
  std::string server_;
};

bool WaitForFile(const std::filesystem::path& p) {
  for (int i = 0; i < 200 && !std::filesystem::exists(p); ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return std::filesystem::exists(p);
}

TEST(PrinterBackend, EachRosterBecomesItsOwnPdf) {
  TempDir dir;
  Tmux tmux(dir);
  const std::string brroster = std::string(BRAX_BIN_DIR) + "/brroster";
  const std::string printer = "|" + proc::Brprint() + " -o " + Quote((dir / "roster.pdf").string());
  // Two runs of the roster maker, each printing one roster and ending.
  std::string script;
  for (int run = 1; run <= 2; ++run) {
    script += "BRAX_PRINTER=" + Quote(printer) + " " + Quote(brroster) + " " + Quote(kClass) + "\n";
    script += "echo > " + Quote((dir / ("done" + std::to_string(run))).string()) + "\n";
    script += "read line\n";
  }
  ASSERT_EQ(tmux.Start(script), 0);
  for (int run = 1; run <= 2; ++run) {
    ASSERT_TRUE(tmux.WaitFor("Roster for:")) << tmux.Screen();
    tmux.Keys(run == 1 ? "1" : "5");
    ASSERT_TRUE(tmux.WaitFor("(Y/N)")) << tmux.Screen();
    tmux.Keys("y");
    ASSERT_TRUE(WaitForFile(dir / ("done" + std::to_string(run)))) << tmux.Screen();
    tmux.Keys("Enter");
  }
  // The first roster in roster.pdf, the second in roster-1.pdf; the reset codes each
  // program sent at its end made no PDF.
  std::vector<std::string> pdfs;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    if (entry.path().extension() == ".pdf") pdfs.push_back(entry.path().filename().string());
  }
  std::sort(pdfs.begin(), pdfs.end());
  ASSERT_EQ(pdfs, (std::vector<std::string>{"roster-1.pdf", "roster.pdf"}));

  auto regular = proc::Words(dir, dir / "roster.pdf");
  ASSERT_EQ(regular.size(), 2u);  // 30 students: 26 on the first sheet
  auto lines = proc::Lines(regular[0]);
  EXPECT_EQ(proc::Joined(lines[1]), "NAMES |MAJ |WEEKS:");
  bool first = false;
  for (const auto& line : lines) first = first || proc::Joined(line).rfind("Abbott, Ann '92 |BIOL|", 0) == 0;
  EXPECT_TRUE(first);
  std::string weeks;
  for (const proc::Word& w : regular[0]) {
    if (w.Height() < lines[1][0].Height() * 0.75) weeks += w.text;
  }
  EXPECT_EQ(weeks.size(), 14u);  // the week numbers, in superscript

  auto january = proc::Words(dir, dir / "roster-1.pdf");
  ASSERT_FALSE(january.empty());
  lines = proc::Lines(january[0]);
  EXPECT_EQ(proc::Joined(lines[1]), "NAMES |MAJ |DAYS:");
  EXPECT_EQ(proc::Joined(lines[2]), "| |M T W T F|M T W T F|M T W T F|M T W T F|");
  // The January term prints in the normal pitch, the regular term in elite: both
  // scaled with the form, 10 against 12 characters to the inch.
  double pica = lines[1][0].CharWidth(), elite = proc::Lines(regular[0])[1][0].CharWidth();
  EXPECT_NEAR(pica / elite, 12.0 / 10, 0.002);
  EXPECT_NEAR(pica, 7.2 * 0.965, 0.02);
}

TEST(PrinterBackend, TheRosterMakersOwnStreams) {
  // The six layouts as the roster maker writes them to a file.
  for (int layout = 1; layout <= 6; ++layout) {
    TempDir dir;
    std::string stream = std::string(BRAX_SOURCE_DIR) + "/tests/roster/layout" + std::to_string(layout) + ".prn";
    ASSERT_EQ(proc::Run(dir, proc::Brprint() + " -o " + Quote((dir / "r.pdf").string()) + " " + Quote(stream)), 0);
    auto pages = proc::Words(dir, dir / "r.pdf");
    ASSERT_FALSE(pages.empty()) << layout;
    std::vector<double> rule;
    for (const auto& page : pages) {
      for (const auto& line : proc::Lines(page)) {
        std::string text = proc::Joined(line);
        for (unsigned char c : text) EXPECT_GE(c, 0x20) << layout << ": " << text;
        // Every rule line of the roster has its bars in the same columns.
        if (text.rfind("-----", 0) == 0) {
          std::vector<double> edges;
          double x = line[0].xMin, w = line[0].CharWidth();
          for (size_t i = 0; i < line[0].text.size(); ++i) {
            if (line[0].text[i] == '|') edges.push_back(x + w * static_cast<double>(i));
          }
          if (rule.empty()) rule = edges;
          ASSERT_EQ(edges.size(), rule.size()) << layout;
          for (size_t i = 0; i < edges.size(); ++i) EXPECT_NEAR(edges[i], rule[i], 0.05) << layout;
        }
      }
    }
    EXPECT_FALSE(rule.empty()) << layout;
  }
}

}  // namespace
