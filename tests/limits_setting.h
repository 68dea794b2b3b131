// Runs a test under a BRAX_LIMITS value and restores the default limits afterwards.
#pragma once

#include <string>

#include "grading/class_limits.h"

struct LimitsSetting {
  explicit LimitsSetting(const std::string& value) { grading::SetLimits(value); }
  ~LimitsSetting() { grading::SetLimits(""); }
  LimitsSetting(const LimitsSetting&) = delete;
  LimitsSetting& operator=(const LimitsSetting&) = delete;
};
