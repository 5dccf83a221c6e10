#include <gtest/gtest.h>

#include "tests/support/program_run.h"

// The program runs at all from a fresh directory: the base every other case here builds on.
TEST(AcceptanceSmoke, HelpWithoutArgumentsEndsWith255) {
  TempDir dir;
  ProgramRun run = RunProgram(dir, {}, {});
  EXPECT_EQ(run.exitLevel, 255);
}
