// The one handler of the signals that end a run from outside: what was recorded is put
// back, what was dropped is not, the console's farewell runs, and the signal then ends the
// process as it would have; a signal ignored at start stays ignored.
#include "pc/host/machine/terminating_signals.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "tests/support/temp_dir.h"

namespace {

int farewellFd = -1;

void WriteFarewell() {
  if (write(farewellFd, "bye", 3) != 3) _exit(9);
}

TEST(TerminatingSignalsTest, ASignalPutsBackWhatWasRecordedAndThenEndsTheProcess) {
  TempDir dir;
  const std::string kept = dir.path() + "/kept", removed = dir.path() + "/removed";
  ASSERT_EQ(symlink("/dev/null", kept.c_str()), 0);
  ASSERT_EQ(symlink("/dev/null", removed.c_str()), 0);
  int line[2], farewell[2];
  ASSERT_EQ(pipe(line), 0);
  ASSERT_EQ(pipe(farewell), 0);
  const int flags = fcntl(line[0], F_GETFL);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    signal(SIGINT, SIG_IGN);  // as a run started in the background finds it
    farewellFd = farewell[1];
    HostCatchTerminatingSignals();
    HostUndoFileFlagsAtSignal(line[0], flags);
    fcntl(line[0], F_SETFL, flags | O_NONBLOCK);  // shared with the parent's descriptor
    HostUndoLinkAtSignal(removed.c_str());
    HostDropSignalUndo(HostUndoLinkAtSignal(kept.c_str()));  // put back by the run itself
    HostAddLastStep(WriteFarewell);
    raise(SIGINT);
    raise(SIGTERM);
    _exit(0);
  }
  close(farewell[1]);
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status)) << "ended by itself with " << WEXITSTATUS(status);
  EXPECT_EQ(WTERMSIG(status), SIGTERM) << "SIGINT, ignored at start, stays ignored";
  EXPECT_EQ(fcntl(line[0], F_GETFL), flags) << "the file flags are back";
  EXPECT_FALSE(dir.Exists("removed"));
  EXPECT_TRUE(dir.Exists("kept")) << "a dropped record is not put back";
  char said[8] = {};
  EXPECT_EQ(read(farewell[0], said, sizeof said), 3);
  EXPECT_STREQ(said, "bye");
  for (int fd : {line[0], line[1], farewell[0]}) close(fd);
}

}  // namespace
