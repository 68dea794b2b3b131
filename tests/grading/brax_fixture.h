// The grading program on a fake platform, in a scratch folder of its own, with the
// clock at a fixed date and time.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "../console/console_fixture.h"
#include "console/config_block.h"
#include "grading/class_data.h"
#include "brax/main_menu.h"
#include "grading/run_settings.h"

class BraxTest : public ConsoleTest {
 protected:
  void SetUp() override {
    ConsoleTest::SetUp();
    grading::ResetBraxState();
    old_ = std::filesystem::current_path();
    std::random_device rd;
    dir_ = std::filesystem::temp_directory_path() /
           ("bx" + std::to_string(rd()));  // short: a typed name holds 40 characters
    std::filesystem::create_directories(dir_);
    std::filesystem::current_path(dir_);
    fake.SetClock(platform::Clock{1990, 1, 5, 5, 15, 5, 0, 0});  // Friday, Jan. 5, 3:05 pm
  }
  void TearDown() override {
    grading::ResetBraxState();
    std::filesystem::current_path(old_);
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
    ConsoleTest::TearDown();
  }

  void WriteFile(const std::string& name, const std::string& bytes) {
    std::ofstream out(dir_ / name, std::ios::binary);
    out << bytes;
  }
  std::string ReadFile(const std::string& name) {
    std::ifstream in(dir_ / name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // Runs the program to its end; the exit code.
  int RunToEnd(const std::vector<std::string>& args, const std::string& keys) {
    fake.TypeText(keys);
    try {
      grading::RunBrax(args);
    } catch (const platform::ProgramEnded& e) {
      return e.code;
    }
    ADD_FAILURE() << "RunBrax returned";
    return -1;
  }
  // Runs the program until it waits for a key after the last one; the screen then
  // shows what the user sees at that moment. False if the program ended instead.
  bool RunUntilIdle(const std::vector<std::string>& args, const std::string& keys) {
    fake.TypeText(keys);
    try {
      grading::RunBrax(args);
    } catch (const platform::KeysExhausted&) {
      return true;
    } catch (const platform::ProgramEnded& e) {
      ended_ = e.code;
      return false;
    }
    return false;
  }
  bool ScreenHas(const std::string& text) const {
    return fake.ScreenText().find(text) != std::string::npos;
  }
  // The row of the screen that shows the text, or 0.
  int RowOf(const std::string& text) const {
    for (int r = 1; r <= 25; ++r)
      if (fake.RowText(r).find(text) != std::string::npos) return r;
    return 0;
  }

  // A class of `students` students and `tests` tests with scores from a fixed sequence.
  static std::string MakeClass(int students, int tests, const std::string& title = "Test class",
                               int comments = 0) {
    std::string text = title.empty() ? "" : "* " + title + " *\n";
    for (int s = 1; s <= students; ++s) {
      text += "Student" + std::to_string(s) + ", First" + std::to_string(s) + ", 92, BIOL";
      for (int t = 1; t <= tests; ++t) text += ", " + std::to_string(50 + (s * 7 + t * 13) % 50);
      text += "\n";
    }
    if (comments > 0) {
      text += "***\n";
      for (int k = 1; k <= comments; ++k) text += "Comment line " + std::to_string(k) + "\n";
    }
    return text;
  }

  std::filesystem::path dir_, old_;
  int ended_ = -1;
};
