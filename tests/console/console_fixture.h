// A clean console on a fresh fake platform for each test.
#pragma once

#include <gtest/gtest.h>

#include "console/frame.h"
#include "platform/fake_platform.h"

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
  platform::FakePlatform fake;
};
