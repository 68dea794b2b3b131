// A clean console on a fresh fake platform for each test.
#pragma once

#include <functional>

#include <gtest/gtest.h>

#include "console/frame.h"
#include "platform/fake_platform.h"

// The fake platform with one thing more: an action of the test that runs just before
// each key is read, where the user would look at the screen, fix the printer or free
// the disk, and then press the key.
class HookedFakePlatform : public platform::FakePlatform {
 public:
  std::function<void()> beforeKey;
  platform::Key ReadKey() override {
    if (beforeKey && KeysLeft() > 0) beforeKey();
    return FakePlatform::ReadKey();
  }
};

class ConsoleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    platform::SetCurrent(&fake);
    console::ResetConsoleState();
  }
  void TearDown() override {
    console::ResetConsoleState();
    platform::SetCurrent(nullptr);
  }
  // A fresh platform and console between the cases of a table (the test's hook stays).
  void Restart() {
    static_cast<platform::FakePlatform&>(fake) = platform::FakePlatform();
    console::ResetConsoleState();
  }
  HookedFakePlatform fake;
};
