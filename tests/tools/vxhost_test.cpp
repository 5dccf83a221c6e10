// vxhost: fields at the host's offsets, texts with escapes, listings, and its refusals.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host_file_command.h"
#include "tests/support/program_run.h"

namespace {

struct Result {
  int code;
  std::string out, err;
};

Result Vxhost(const std::vector<std::string>& args) {
  Result r;
  r.code = vxhost::RunVxhost(args, &r.out, &r.err);
  return r;
}

TEST(VxhostTest, WritesFieldsAtTheHostsOffsetsAndKeepsOtherBytes) {
  TempDir dir;
  const std::string drop = dir.path() + "/PCEDOOR.DA3";
  std::string bytes(1704, '\0');
  bytes[1500] = 'K';
  dir.Write("PCEDOOR.DA3", bytes);
  ASSERT_EQ(Vxhost({"drop", drop, "--user-name", "AB", "--time-left", "-2", "--baud", "70000",
                    "--local-logon", "1"})
                .code,
            0);
  std::string after = dir.Read("PCEDOOR.DA3");
  ASSERT_EQ(after.size(), 1704u);
  EXPECT_EQ(after.substr(0, 3),
            "\x02"
            "AB");
  EXPECT_EQ(after.substr(1317, 2), "\xFE\xFF");
  EXPECT_EQ(after.substr(1307, 4), std::string("\x70\x11\x01\x00", 4));
  EXPECT_EQ(after[1383], 1);
  EXPECT_EQ(after[1500], 'K');
}

TEST(VxhostTest, TextsTakeEscapesAndShowThemBack) {
  TempDir dir;
  const std::string config = dir.path() + "/EXPRESS.CF0";
  ASSERT_EQ(
      Vxhost({"config", config, "--colour1", "\\e[0;37m", "--sysop", "C:\\PCE\\ \\xC4\\\\x"}).code,
      0);
  std::string bytes = dir.Read("EXPRESS.CF0");
  EXPECT_EQ(bytes.substr(1920, 8), "\x07\x1b[0;37m");
  EXPECT_EQ(bytes.substr(532, 12),
            "\x0B"
            "C:\\PCE\\ \xC4\\x");
  Result shown = Vxhost({"show", config});
  EXPECT_NE(shown.out.find("  BbsColour1: \\e[0;37m\n"), std::string::npos) << shown.out;
  EXPECT_NE(shown.out.find("  SysopName: C:\\PCE\\ \\xC4\\\\x\n"), std::string::npos);
}

TEST(VxhostTest, ShowsAShortFileAsSuch) {
  TempDir dir;
  ASSERT_EQ(Vxhost({"node", dir.path(), "0", "--time-left", "7"}).code, 0);
  ASSERT_EQ(Vxhost({"drop", dir.path() + "/PCEDOOR.DA0", "--size", "100"}).code, 0);
  Result shown = Vxhost({"show", dir.path() + "/PCEDOOR.DA0"});
  EXPECT_NE(shown.out.find("drop file, 100 bytes (shorter than a record of 1704"),
            std::string::npos);
  EXPECT_NE(shown.out.find("  TimeLeft: 0\n"), std::string::npos);
}

TEST(VxhostTest, RefusesWhatTheRecordCannotHold) {
  TempDir dir;
  const std::string drop = dir.path() + "/PCEDOOR.DA0";
  for (const auto& args : std::vector<std::vector<std::string>>{
           {"drop", drop, "--no-such-field", "1"},
           {"drop", drop, "--user-name", std::string(31, 'x')},
           {"drop", drop, "--com-port", "256"},
           {"drop", drop, "--time-left", "40000"},
           {"drop", drop, "--user-name"},
           {"config", dir.path() + "/EXPRESS.CF0", "--computer-type-name", "43=X"},
           {"drop", drop, "--user-name", "\\xZZ"},
           {"node", dir.path(), "10"},
           {"show", dir.path() + "/OTHER.DAT"},
           {"frobnicate"}}) {
    Result r = Vxhost(args);
    EXPECT_EQ(r.code, vxhost::ExitCode::Usage) << args.back();
    EXPECT_EQ(r.err.rfind("vxhost: ", 0), 0u) << args.back();
  }
  EXPECT_FALSE(dir.Exists("PCEDOOR.DA0"));
}

}  // namespace
