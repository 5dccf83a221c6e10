#include "converter/log_parser.h"
#include "tests/support/case_name.h"

#include <gtest/gtest.h>

namespace {

using case_name::operator<<;

struct SpeedCase {
  const char* maxCps;
  const char* replacementCps;
  uint16_t cps;
  uint16_t expected;
};

class ReplaceSpeedTest : public ::testing::TestWithParam<SpeedCase> {};

// A setting as a name: "none" when it is empty, "_blank" after one that ends in a blank.
std::string SettingName(const std::string& text) {
  if (text.empty()) return "none";
  return CaseText(text) + (text.back() == ' ' ? "_blank" : "");
}

std::string CaseTitle(const SpeedCase& c) {
  return "limit_" + SettingName(c.maxCps) + "_by_" + SettingName(c.replacementCps) + "_cps_" +
         std::to_string(c.cps);
}

TEST_P(ReplaceSpeedTest, ReplacesOnlySpeedsAboveTheLimit) {
  const SpeedCase& c = GetParam();
  SpeedSettings settings = ReadSpeedSettings(String255(c.maxCps), String255(c.replacementCps));
  for (EntryKind kind : {EntryKind::Up, EntryKind::Down, EntryKind::Error}) {
    LogEntry entry;
    entry.Kind = kind;
    entry.Cps = c.cps;
    ReplaceSpeed(entry, settings);
    EXPECT_EQ(entry.Cps, c.expected)
        << "max '" << c.maxCps << "' replacement '" << c.replacementCps << "' cps " << c.cps;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Settings, ReplaceSpeedTest,
    ::testing::Values(SpeedCase{"6000", "3000", 9600, 3000}, SpeedCase{"6000", "3000", 6000, 6000},
                      SpeedCase{"6000", "3000", 6001, 3000}, SpeedCase{"6000", "3000", 0, 0},
                      SpeedCase{"6000", "3000", 49500, 3000},
                      // The replacement would be higher than the limit: never applied.
                      SpeedCase{"3000", "6000", 9600, 9600}, SpeedCase{"6000", "6000", 9600, 6000},
                      // Argument 4 without argument 5, or neither.
                      SpeedCase{"6000", "", 9600, 9600}, SpeedCase{"", "3000", 9600, 9600},
                      SpeedCase{"", "", 9600, 9600},
                      // Texts that are not numbers read as 0.
                      SpeedCase{"abc", "xyz", 1, 0}, SpeedCase{"abc", "xyz", 49500, 0},
                      SpeedCase{"abc", "xyz", 0, 0}, SpeedCase{"6000 ", "3000", 9600, 9600},
                      // 65535 keeps its low 16 bits: -1, and no replacement of 0 or more fits.
                      SpeedCase{"65535", "0", 100, 100}, SpeedCase{"65535", "0", 0, 0},
                      SpeedCase{"65535", "-2", 100, 65534},
                      // The top of the signed range, and speeds above it.
                      SpeedCase{"32767", "100", 32767, 32767},
                      SpeedCase{"32767", "100", 32768, 100}, SpeedCase{"32767", "100", 49500, 100},
                      // 70000 keeps its low 16 bits: 4464.
                      SpeedCase{"70000", "3000", 4464, 4464},
                      SpeedCase{"70000", "3000", 4465, 3000},
                      // A negative replacement is stored as its 16-bit pattern.
                      SpeedCase{"6000", "-1", 9600, 65535}, SpeedCase{"$1770", "$BB8", 9600, 3000}),
    CaseTitled());

}  // namespace
