/*
 * Passes each status text to the one registered hook, if there is one.
 */
#include "grading/status.h"

namespace grading {

namespace {
StatusHook Hook = nullptr;
}  // namespace

void SetStatusHook(StatusHook hook) { Hook = hook; }

void ShowStatus(StatusStep step, const std::string& text) {
  if (Hook) Hook(step, text);
}

}  // namespace grading
