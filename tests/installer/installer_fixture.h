// A clean console and installer on a fresh fake platform, working in a folder of its
// own that the test fills with executables.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

#include "console/config_block.h"
#include "console/frame.h"
#include "installer/installer.h"
#include "platform/fake_platform.h"
#include "platform/program_folder.h"

class InstallerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetCurrent(&fake);
    console::ResetConsoleState();
    installer::ResetInstallerState();
    home_ = std::filesystem::current_path();
    // A short name, so that the messages that show the folder fit on their rows.
    static int serial = 0;
    folder_ = std::filesystem::temp_directory_path() /
              ("bi" + std::to_string(std::random_device{}() % 100000) + "-" + std::to_string(++serial));
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    std::filesystem::current_path(folder_);
    // brinst's own folder is the test's folder too, unless a test moves it.
    OwnFolder() = DosForm(folder_);
    installer::OwnProgramFolder = [] { return OwnFolder(); };
  }
  void TearDown() override {
    std::filesystem::current_path(home_);
    std::filesystem::remove_all(folder_);
    console::ResetConsoleState();
    installer::ResetInstallerState();
    platform::SetCurrent(nullptr);
    installer::OwnProgramFolder = platform::OwnProgramFolder;
  }

  // What the installer takes for the folder of its own executable, in DOS form.
  static std::string& OwnFolder() {
    static std::string folder;
    return folder;
  }
  // "C:\tmp\bi1" for /tmp/bi1.
  static std::string DosForm(const std::filesystem::path& path) {
    std::string out = "C:";
    for (char c : path.string()) out += c == '/' ? '\\' : c;
    return out;
  }

  // The marker, taken from our own block as the installer takes it.
  static std::string Marker() {
    return std::string(reinterpret_cast<const char*>(console::ConfigBlock.Marker),
                       console::kMarkerSize);
  }
  static std::string BlockBytes(const console::ConfigRecord& record) {
    return std::string(reinterpret_cast<const char*>(&record), console::kConfigBlockSize);
  }
  // A file of `size` bytes of filler with `insert` placed at `at`.
  static std::string Filler(std::size_t size, const std::string& insert = "", std::size_t at = 0) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('a' + i % 23);
    if (!insert.empty()) bytes.replace(at, insert.size(), insert);
    return bytes.substr(0, size);
  }
  static void WriteFile(const std::string& name, const std::string& bytes) {
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out << bytes;
  }
  static std::string ReadFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  // Runs the whole installer until it ends; the exit code, or -1 if it asked for a key
  // after the script.
  int Run() {
    try {
      installer::RunInstaller({});
    } catch (const platform::ProgramEnded& e) {
      return e.code;
    } catch (const platform::KeysExhausted&) {
      return -1;
    }
    return 0;
  }
  std::string RowText(int row) const { return fake.RowText(row); }
  bool RowHas(int row, const std::string& text) const {
    return fake.RowText(row).find(text) != std::string::npos;
  }

  platform::FakePlatform fake;
  std::filesystem::path home_, folder_;
};
