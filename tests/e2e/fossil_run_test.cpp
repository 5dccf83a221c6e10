// Remote runs through a resident FOSSIL (PCSIM_FOSSIL) with the drop file's PortDriverType
// 3: what the caller receives, against the same run through the UART driver; a machine
// without a FOSSIL for the port; carrier loss; a slow line whose last bytes are still in
// the FOSSIL's buffer when the program ends.
#include <sstream>

#include "host_files_support.h"
#include "pc/host/resident_fossil.h"

namespace {

using namespace door_e2e;

constexpr char kCallerOnLine[] = "0s dcd 1\n0s dsr 1\n0s cts 1\n";

std::vector<std::string> CallerVia(const char* driverType) {
  std::vector<std::string> options = kRemoteCaller;
  options.insert(options.end(), {"--port-driver", driverType});
  return options;
}

// The bytes of a capture's "tx" lines, and whether DTR ever dropped.
struct Capture {
  std::string bytes;
  bool dtrDropped = false;
};

Capture ReadCapture(const std::string& text) {
  Capture capture;
  std::istringstream lines(text);
  std::string nanos, event, value;
  while (lines >> nanos >> event >> value) {
    if (event == "tx") capture.bytes += static_cast<char>(std::stoi(value, nullptr, 16));
    if (event == "dtr" && value == "0") capture.dtrDropped = true;
    if (event == "line") lines >> value;  // the format after the rate
  }
  return capture;
}

struct RemoteRun {
  ProgramRun run;
  Capture capture;
};

// The converter on node 0 in virtual time with a caller on COM1 over `script` and a log of
// `files` lines; `env` adds PCSIM_ settings.
RemoteRun RunRemote(const char* driverType, const std::string& script,
                    std::map<std::string, std::string> env, int files = 1) {
  TempDir dir;
  MakeNodeFiles(dir, 0, CallerVia(driverType));
  std::string log;
  for (int i = 0; i < files; ++i) log += LogLine("FILE" + std::to_string(i) + ".ZIP");
  dir.Write("DSZ.LOG", log);
  env.emplace("DSZLOG", "DSZ.LOG");
  env.emplace("PCEXPRESS", dir.path());
  env.emplace("PCSIM_TIME", "virtual");
  env.emplace("PCSIM_LINE1", "script:" + dir.Write("caller.txt", script));
  env.emplace("PCSIM_CAPTURE1", dir.path() + "/capture.txt");
  RemoteRun remote;
  remote.run = RunProgram(dir, Arguments({}), env);
  remote.capture = ReadCapture(dir.Read("capture.txt"));
  return remote;
}

TEST(FossilRunE2e, TheCallerReceivesWhatTheUartDriverSends) {
  RemoteRun uart = RunRemote("0", kCallerOnLine, {});
  RemoteRun fossil = RunRemote("3", kCallerOnLine, {{"PCSIM_FOSSIL", "1"}});
  ASSERT_EQ(uart.run.exitLevel, 0) << uart.run.err;
  ASSERT_EQ(fossil.run.exitLevel, 0) << fossil.run.err;
  EXPECT_GT(uart.capture.bytes.size(), 500u);
  EXPECT_EQ(fossil.capture.bytes, uart.capture.bytes);
  EXPECT_EQ(Screen(fossil.run), Screen(uart.run));
  EXPECT_FALSE(fossil.capture.dtrDropped) << "the close must not hang up";
}

TEST(FossilRunE2e, AtTwentyFourHundredTheWholeReportStillArrives) {
  RemoteRun fast = RunRemote("3", kCallerOnLine, {{"PCSIM_FOSSIL", "1"}});
  RemoteRun slow =
      RunRemote("3", kCallerOnLine, {{"PCSIM_FOSSIL", "1"}, {"PCSIM_COM1", "16550A,baud=2400"}});
  ASSERT_EQ(slow.run.exitLevel, 0) << slow.run.err;
  EXPECT_EQ(slow.capture.bytes, fast.capture.bytes);
}

TEST(FossilRunE2e, WithoutAFossilForThePortTheOpenFailsWith134) {
  const std::map<std::string, std::string> machines[] = {
      {},                       // no FOSSIL loaded: interrupt 14h is the BIOS's
      {{"PCSIM_FOSSIL", "2"}},  // a FOSSIL for COM2 only
  };
  for (const auto& env : machines) {
    RemoteRun remote = RunRemote("3", kCallerOnLine, env);
    EXPECT_EQ(remote.run.exitLevel, 134) << remote.run.err;
    EXPECT_EQ(Screen(remote.run), "\nFailed to open port...\nError code: 134\n");
    EXPECT_TRUE(remote.capture.bytes.empty());
  }
}

TEST(FossilRunE2e, NoCarrierAtTheOpenEndsWith99) {
  RemoteRun remote = RunRemote("3", "0s cts 1\n", {{"PCSIM_FOSSIL", "1"}});
  EXPECT_EQ(remote.run.exitLevel, 99) << remote.run.err;
  EXPECT_EQ(Screen(remote.run), "\nNo carrier...\nError code: 99\n");
}

// 80 report lines at 2400 bps outrun the FOSSIL's buffer, so the run is still printing
// when the caller hangs up at 5 s.
TEST(FossilRunE2e, CarrierLostDuringTheRunEndsWith99) {
  const std::map<std::string, std::string> slow = {{"PCSIM_FOSSIL", "1"},
                                                   {"PCSIM_COM1", "16550A,baud=2400"}};
  RemoteRun whole = RunRemote("3", kCallerOnLine, slow, 80);
  RemoteRun cut = RunRemote("3", std::string(kCallerOnLine) + "5s dcd 0\n", slow, 80);
  ASSERT_EQ(whole.run.exitLevel, 0) << whole.run.err;
  EXPECT_GT(whole.capture.bytes.size(), 2 * kHostFossilOutSize);
  EXPECT_EQ(cut.run.exitLevel, 99) << cut.run.err;
  EXPECT_LT(cut.capture.bytes.size(), whole.capture.bytes.size());
  EXPECT_EQ(whole.capture.bytes.compare(0, cut.capture.bytes.size(), cut.capture.bytes), 0);
}

}  // namespace
