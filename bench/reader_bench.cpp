// Loading the largest legal class (50 students, 27 tests, 60 comment lines) from memory,
// many times over, beside memchr finding the line feeds of the same bytes the same
// number of times. Both are timed alternately in repeated rounds; the figure is the
// median, over the rounds, of memchr's time divided by the reader's (the reader's share
// of memchr's speed), so that the machine's speed and a passing load cancel out.
#include <cmath>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <algorithm>
#include <vector>

#include "console/frame.h"
#include "grading/class_reader.h"
#include "platform/fake_platform.h"

namespace {

// The share measured on a quiet processor is 0.031-0.032 (medians of repeated runs);
// on a processor whose host is busy it falls to 0.013-0.022, memchr suffering less
// than the branchy reader. The bound lies below both, and above what the reader gave
// before it took the usual fields and scores in one go (0.0053-0.0098).
constexpr double kBound = 0.0100;
constexpr int kLoads = 20;    // per round: about 220 kB through the reader
constexpr int kRounds = 301;

std::string LargestClass() {
  std::string t = "* Largest legal class: 50 students, 27 tests, 60 comment lines\r\n";
  for (int s = 1; s <= 50; ++s) {
    t += "\"Student" + std::to_string(s) + ", Name\", First" + std::to_string(s) + ", 9" +
         std::to_string(s % 4) + ", HIST, " + (s % 3 ? "B+" : "A-") + ", " + (s % 2 ? "W1" : "L2");
    for (int k = 1; k <= 27; ++k) {
      int v = 40 + (s * 7 + k * 13) % 61;
      t += ", ";
      if ((s + k) % 23 == 0)
        t += "X";
      else if ((s * k) % 17 == 0)
        t += std::to_string(v) + ".5";
      else
        t += std::to_string(v);
    }
    t += "\r\n";
  }
  t += "***\r\n";
  // The rest of the *** line and the line after it count too: 60 comment lines.
  for (int k = 1; k <= 58; ++k) t += "Comment line " + std::to_string(k) + ": notes about the class and its tests.\r\n";
  return t;
}

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

}  // namespace

int main() {
  platform::FakePlatform fake;
  platform::SetCurrent(&fake);
  console::ResetConsoleState();
  const std::string text = LargestClass();
  auto cls = std::make_unique<grading::ClassData>();
  const grading::ReaderRules rules = grading::ReaderRules::Grading();

  auto loads = [&](int n) {
    int64_t students = 0;
    for (int i = 0; i < n; ++i) {
      grading::ReadClassBytes(text, "LARGEST.TXT", *cls, rules);
      students += cls->StudentCount;
    }
    return students;
  };
  volatile int64_t sink = 0;
  auto scans = [&](int n) {
    int64_t lines = 0;
    for (int i = 0; i < n; ++i) {
      const char* p = text.data();
      const char* end = p + text.size();
      while (const void* lf = std::memchr(p, '\n', static_cast<std::size_t>(end - p))) {
        ++lines;
        p = static_cast<const char*>(lf) + 1;
      }
      sink = sink + lines;
    }
    return lines;
  };

  try {
    loads(1);
  } catch (const platform::ProgramEnded&) {
    std::printf("the class did not load:\n%s", fake.ScreenText().c_str());
    return 1;
  }
  loads(kLoads / 4);  // warm-up
  scans(kLoads / 4);
  if (cls->StudentCount != 50 || cls->TestCount != 27 || cls->CommentCount != 60) {
    std::printf("the class did not read as 50 students, 27 tests and 60 comment lines (%d, %d, %d)\n",
                cls->StudentCount, cls->TestCount, cls->CommentCount);
    return 1;
  }
  std::vector<double> shares, loadRates, scanRates;
  for (int round = 0; round < kRounds; ++round) {
    auto t0 = Clock::now();
    sink = sink + loads(kLoads);
    auto t1 = Clock::now();
    sink = sink + scans(kLoads);
    auto t2 = Clock::now();
    shares.push_back(Seconds(t1, t2) / Seconds(t0, t1));
    loadRates.push_back(kLoads / Seconds(t0, t1));
    scanRates.push_back(kLoads / Seconds(t1, t2));
  }
  double share = std::round(Median(shares) * 1e4) / 1e4;  // judged as shown
  std::printf("largest legal class, %zu bytes: %.0f loads per second, memchr %.0f passes per second "
              "(medians of %d rounds of %d)\n",
              text.size(), Median(loadRates), Median(scanRates), kRounds, kLoads);
  std::printf("figure: reader loads per second / memchr passes per second, largest legal class = %.4f (bound >= %.4f) %s\n", share,
              kBound, share >= kBound ? "PASS" : "FAIL");
  return share >= kBound ? 0 : 1;
}
