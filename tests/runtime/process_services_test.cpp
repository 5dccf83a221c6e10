// The run time's command line, environment and clock, read from the simulated PC.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <string>

#include "pc/host/machine/clock.h"
#include "pc/host/program_machine.h"
#include "runtime/clock.h"
#include "runtime/command_line.h"
#include "runtime/environment.h"

namespace {

std::string Text(const ShortStringBase& text) {
  return std::string(text.Data(), text.Length());
}

TEST(CommandLineTest, ArgumentsByIndexCutTo255) {
  const std::string longArgument(300, 'x');
  const char* argv[] = {"C:\\VORTALIX.EXE", "1", "", longArgument.c_str()};
  PcHostSetArgs(4, argv);
  EXPECT_EQ(ParamCount(), 3);
  EXPECT_EQ(Text(ParamStr(0)), "C:\\VORTALIX.EXE");
  EXPECT_EQ(Text(ParamStr(1)), "1");
  EXPECT_EQ(Text(ParamStr(2)), "");
  EXPECT_EQ(Text(ParamStr(3)), std::string(255, 'x'));
  EXPECT_EQ(Text(ParamStr(4)), "");
  EXPECT_EQ(Text(ParamStr(65535)), "");
}

TEST(CommandLineTest, NoArgumentsAfterTheName) {
  const char* argv[] = {"C:\\VORTALIX.EXE"};
  PcHostSetArgs(1, argv);
  EXPECT_EQ(ParamCount(), 0);
  EXPECT_EQ(Text(ParamStr(1)), "");
}

TEST(EnvironmentTest, ValuesCutTo255AndUnsetAsEmpty) {
  const std::string longValue(300, 'v');
  setenv("VX_RUNTIME_TEST_SET", "C:\\PCE", 1);
  setenv("VX_RUNTIME_TEST_EMPTY", "", 1);
  setenv("VX_RUNTIME_TEST_LONG", longValue.c_str(), 1);
  unsetenv("VX_RUNTIME_TEST_UNSET");
  EXPECT_EQ(Text(GetEnv("VX_RUNTIME_TEST_SET")), "C:\\PCE");
  EXPECT_EQ(Text(GetEnv("VX_RUNTIME_TEST_EMPTY")), "");
  EXPECT_EQ(Text(GetEnv("VX_RUNTIME_TEST_LONG")), std::string(255, 'v'));
  EXPECT_EQ(Text(GetEnv("VX_RUNTIME_TEST_UNSET")), "");
  unsetenv("VX_RUNTIME_TEST_SET");
  unsetenv("VX_RUNTIME_TEST_EMPTY");
  unsetenv("VX_RUNTIME_TEST_LONG");
}

TEST(ClockTest, DateWithDayOfWeekAndTime) {
  const struct {
    int year, month, day, hour, minute, second;
    uint8_t dayOfWeek;
  } cases[] = {
      {1996, 3, 2, 9, 5, 59, 6},     // a Saturday
      {2000, 2, 29, 23, 59, 58, 2},  // leap day, a Tuesday
      {1999, 12, 31, 0, 0, 0, 5},    // a Friday
  };
  for (const auto& c : cases) {
    PcHostSetClock(c.year, c.month, c.day, c.hour, c.minute, c.second);
    const RunDate date = GetDate();
    const RunTime time = GetTime();
    EXPECT_EQ(date.Year, c.year);
    EXPECT_EQ(date.Month, c.month);
    EXPECT_EQ(date.Day, c.day);
    EXPECT_EQ(date.DayOfWeek, c.dayOfWeek) << c.year << "-" << c.month << "-" << c.day;
    EXPECT_EQ(time.Hour, c.hour);
    EXPECT_EQ(time.Minute, c.minute);
    EXPECT_EQ(time.Second, c.second);
    EXPECT_EQ(time.Hundredths, 0);
  }
  PcHostRunClock();
}

}  // namespace
