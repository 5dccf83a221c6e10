// The events of a caller script that a test writes out; a script that does not parse
// fails the test with the parser's message.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/host/lines/caller_script.h"

inline std::vector<CallerScriptEvent> ScriptEvents(const std::string& text) {
  std::vector<CallerScriptEvent> events;
  std::string error;
  EXPECT_TRUE(ParseCallerScript(text.data(), text.size(), &events, &error)) << error;
  return events;
}
