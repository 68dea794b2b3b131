// A clean roster maker on the fake platform, working in a folder of its own.
#pragma once

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "console/config_block.h"
#include "console/keyboard.h"
#include "console/printer.h"
#include "console/screen.h"
#include "console/text.h"
#include "roster/roster.h"
#include "tests/console/console_fixture.h"

class RosterTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    roster::ResetRosterState();
    std::random_device rd;
    dir_ = std::filesystem::temp_directory_path() /
           ("roster-test-" + std::to_string(rd()) + "-" + std::to_string(rd()));
    std::filesystem::create_directories(dir_);
    oldDir_ = std::filesystem::current_path();
    std::filesystem::current_path(dir_);
  }
  void TearDown() override {
    std::filesystem::current_path(oldDir_);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
    roster::ResetRosterState();
    ConsoleTest::TearDown();
  }

  // Writes a file in the test's folder, byte for byte, last changed at noon of the
  // given day (so that its date is the same in every time zone).
  void WriteFile(const std::string& name, const std::string& bytes,
                 std::chrono::year_month_day day = std::chrono::year{2026} /
                                                   std::chrono::September / 14) {
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
    std::chrono::sys_seconds noon = std::chrono::sys_days{day} + std::chrono::hours{12};
    std::filesystem::last_write_time(dir_ / name, std::chrono::file_clock::from_sys(noon));
  }
  std::string ReadFile(const std::string& name) const {
    std::ifstream in(dir_ / name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  static std::string Fixture(const std::string& name) {
    std::ifstream in(std::string(BRAX_SOURCE_DIR) + "/tests/roster/" + name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string DosPath(const std::string& name) const {
    std::string p = (dir_ / name).string();
    for (char& c : p)
      if (c == '/') c = '\\';
    return "C:" + p;
  }

  // Runs the roster maker with these arguments and keys; the exit code, or -1 when
  // it asked for a key after the last one (the screen then shows what it waits on).
  int Run(const std::vector<std::string>& args, const std::string& keys) {
    fake.TypeText(keys);
    try {
      roster::RunRoster(args);
    } catch (const platform::ProgramEnded& end) {
      return end.code;
    } catch (const platform::KeysExhausted&) {
      return -1;
    }
    return -2;
  }

  // The text stands centred on the row (and nothing is cut from it).
  bool ShowsCentred(int row, const std::string& text) const {
    int col = console::CentreColumn(static_cast<int>(text.size()));
    return fake.RowText(row).substr(static_cast<std::size_t>(col - 1), text.size()) == text;
  }

  // The printed lines (ended by carriage return and line feed), as they stand.
  static std::vector<std::string> Lines(const std::string& printed) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (;;) {
      std::size_t end = printed.find("\r\n", start);
      if (end == std::string::npos) break;
      lines.push_back(printed.substr(start, end - start));
      start = end + 2;
    }
    return lines;
  }

  std::filesystem::path dir_;
  std::filesystem::path oldDir_;
};
