#include "runtime/halt.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <string.h>
#include <unistd.h>

#include <string>

#include "scratch_dir.h"

namespace {

// Each exit procedure writes its letter (and what it sees of the exit state) to a trace file
// in the death-test child; the parent reads the trace afterwards.
int traceFd = -1;

void Trace(const std::string& text) {
  if (write(traceFd, text.data(), text.size()) < 0) _exit(250);
}

// "<code>" or "<code>!" when a run-time error is pending.
std::string ExitState() {
  return std::to_string(ExitCode()) + (RunErrorPending() ? "!" : "");
}

void StartChild() {
  StartProgramWithOutputTo("OUT.TXT");
  traceFd = open("TRACE.TXT", O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0644);
}

ExitProcedure previousA, previousB, previousC, previousHalt, previousError, previousClear;

void ProcA() {
  Trace("A" + ExitState() + " ");
  SetExitProc(previousA);
}
void ProcB() {
  Trace("B" + ExitState() + " ");
  SetExitProc(previousB);
}
void ProcC() {
  Trace("C" + ExitState() + " ");
  SetExitProc(previousC);
}
// Halts again from inside the chain, after putting its predecessor back.
void ProcHalt() {
  Trace("H" + ExitState() + " ");
  SetExitProc(previousHalt);
  Halt(99);
}
void ProcError() {
  Trace("E" + ExitState() + " ");
  SetExitProc(previousError);
  RunError(101);
}
// Reports and clears a pending error, as the door's exit handler does.
void ProcClear() {
  Trace("K" + ExitState() + " ");
  SetExitProc(previousClear);
  ClearRunError();
}
// Leaves nothing installed: the chain ends with it.
void ProcStop() {
  Trace("S ");
}

// A real division instruction by zero: both operands volatile (a constant dividend of 1
// lets the compiler do without the division), and kept from the sanitizer's own check so
// that the CPU's fault is what happens.
__attribute__((no_sanitize("undefined"))) void DivideByZero() {
  volatile int dividend = 1000;
  volatile int zero = 0;
  volatile int quotient = dividend / zero;
  (void)quotient;
}

class HaltTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(dir_.Ok()); }
  std::string TraceText() const { return ReadBytes("TRACE.TXT"); }
  std::string Output() const { return ReadBytes("OUT.TXT"); }
  bool HasMessage() const { return Output().find("Run-time error") != std::string::npos; }

  ScratchDir dir_;
};

TEST_F(HaltTest, ProceduresRunInReverseOrderOfInstallation) {
  EXPECT_EXIT(
      {
        StartChild();
        previousA = SetExitProc(ProcA);
        previousB = SetExitProc(ProcB);
        previousC = SetExitProc(ProcC);
        Halt(7);
      },
      ::testing::ExitedWithCode(7), "");
  EXPECT_EQ(TraceText(), "C7 B7 A7 ");
  EXPECT_FALSE(HasMessage());
}

TEST_F(HaltTest, SetExitProcReturnsTheReplacedProcedure) {
  EXPECT_EQ(CurrentExitProc(), nullptr);
  EXPECT_EQ(SetExitProc(ProcA), nullptr);
  EXPECT_EQ(CurrentExitProc(), ProcA);
  EXPECT_EQ(SetExitProc(ProcB), ProcA);
  EXPECT_EQ(SetExitProc(nullptr), ProcB);
}

TEST_F(HaltTest, AProcedureThatPutsNothingBackEndsTheChain) {
  EXPECT_EXIT(
      {
        StartChild();
        previousA = SetExitProc(ProcA);
        SetExitProc(ProcStop);
        Halt(3);
      },
      ::testing::ExitedWithCode(3), "");
  EXPECT_EQ(TraceText(), "S ");
}

TEST_F(HaltTest, HaltInsideAProcedureSetsTheLevelAndContinuesTheChain) {
  EXPECT_EXIT(
      {
        StartChild();
        previousA = SetExitProc(ProcA);
        previousHalt = SetExitProc(ProcHalt);
        previousC = SetExitProc(ProcC);
        Halt(0);
      },
      ::testing::ExitedWithCode(99), "");
  EXPECT_EQ(TraceText(), "C0 H0 A99 ");
  EXPECT_FALSE(HasMessage());
}

TEST_F(HaltTest, RunErrorRunsTheChainAndLeavesTheTerseMessage) {
  EXPECT_EXIT(
      {
        StartChild();
        previousA = SetExitProc(ProcA);
        previousB = SetExitProc(ProcB);
        RunError(100);
      },
      ::testing::ExitedWithCode(100), "");
  EXPECT_EQ(TraceText(), "B100! A100! ");
  EXPECT_EQ(Output(), "Run-time error 100.\n");
}

// A reported error still ends the program with its number, but without the message.
TEST_F(HaltTest, ClearRunErrorInsideAProcedureKeepsTheLevelAndGivesNoMessage) {
  EXPECT_EXIT(
      {
        StartChild();
        previousA = SetExitProc(ProcA);
        previousClear = SetExitProc(ProcClear);
        RunError(2);
      },
      ::testing::ExitedWithCode(2), "");
  EXPECT_EQ(TraceText(), "K2! A2 ");
  EXPECT_FALSE(HasMessage()) << Output();
}

// A halt while a run-time error is pending (carrier lost during the error report) ends
// with its own level and no message.
TEST_F(HaltTest, HaltInsideAProcedureAfterRunErrorClearsTheError) {
  EXPECT_EXIT(
      {
        StartChild();
        previousA = SetExitProc(ProcA);
        previousHalt = SetExitProc(ProcHalt);
        RunError(5);
      },
      ::testing::ExitedWithCode(99), "");
  EXPECT_EQ(TraceText(), "H5! A99 ");
  EXPECT_FALSE(HasMessage()) << Output();
}

// A failure inside a procedure (writing a host file back) ends with that error; the
// procedures installed before it still run.
TEST_F(HaltTest, RunErrorInsideAProcedureDuringAHalt) {
  EXPECT_EXIT(
      {
        StartChild();
        previousA = SetExitProc(ProcA);
        previousError = SetExitProc(ProcError);
        Halt(0);
      },
      ::testing::ExitedWithCode(101), "");
  EXPECT_EQ(TraceText(), "E0 A101! ");
  EXPECT_EQ(Output(), "Run-time error 101.\n");
}

TEST_F(HaltTest, HaltWithoutProceduresEndsWithTheLevel) {
  EXPECT_EXIT(
      {
        StartChild();
        Halt(255);
      },
      ::testing::ExitedWithCode(255), "");
  EXPECT_FALSE(HasMessage());
}

TEST_F(HaltTest, DivisionByZeroIsRunTimeError200) {
  EXPECT_EXIT(
      {
        StartChild();
        InstallFaultHandler();
        previousA = SetExitProc(ProcA);
        DivideByZero();
        _exit(1);
      },
      ::testing::ExitedWithCode(200), "");
  EXPECT_EQ(TraceText(), "A200! ");
  EXPECT_EQ(Output(), "Run-time error 200.\n");
}

}  // namespace
