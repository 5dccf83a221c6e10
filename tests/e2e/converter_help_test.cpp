// The converter's help screen: when it shows, its two forms, and that it touches no file.
#include <string>
#include <vector>

#include "converter_e2e.h"

namespace {

using namespace converter_e2e;

const std::vector<std::string> kLongHelp = {
    "  This program converts the DSZLOG so that PCE understands what happend during",
    "  a filetransfer! The first 3 parameters are needed. Parameter 4 and 5 are op-",
    "  tional. Parameter 1 is for your nodenumber. Parameter 2 and 3 have to be the",
    "  exact match of the upload- en downloadstring in your DSZx.LOG! Often small",
    "  letters stand for the uploadstring and CAPITAL letters stand for the down-",
    "  loadstring! Remember that if a user uploads, your BBS is DOWNLOADING!",
    "  Parameter 4 and 5 can be used to cut down unwanted cps's so that your bulls",
    "  stay normal. Example of a good syntax: VORTALIX 1 h H 6000 3000. This line",
    "  converts your DSZLOG for node 1 and HydraCom or HS/Link. It also cuts down",
    "  cps's higher than 6000 and brings them back to 3000! Use this COOL tool!",
    " -----------------------------------------------------------------------------",
};
const std::string kSyntax =
    "  Syntax: VORTALIX <node> <up> <down> [Max cps] [replacement unwanted cps's]";
const std::string kHelpLine = "  Help  : VORTALIX -?";
// The header box takes the first four rows.
constexpr int kHeaderRows = 4;

const std::string kLog = CrLfLines({LogLine("z", "5000", "19200", "1678", "C:\\UP\\A.ZIP")});
const std::string kOldRecords(204, 'R');

struct HelpCase {
  const char* name;
  std::vector<std::string> args;
  bool longForm;
};

class HelpScreenTest : public ::testing::TestWithParam<HelpCase> {};

TEST_P(HelpScreenTest, ShowsHelpAndEndsWith255LeavingTheFilesAlone) {
  const HelpCase& c = GetParam();
  TempDir dir;
  dir.Write("DSZ1.LOG", kLog);
  dir.Write("PCETRANS.1", kOldRecords);
  ProgramRun run = RunProgram(dir, c.args, {{"DSZLOG", "DSZ1.LOG"}, {"PCEXPRESS", dir.path()}});

  EXPECT_EQ(run.exitLevel, 255) << run.err;
  ASSERT_EQ(run.screen.rows.size(), 25u) << run.err;
  EXPECT_NE(run.screen.RowText(3).find("VORTALIX v1.60      March 2, 1996"), std::string::npos);
  EXPECT_NE(run.screen.RowText(3).find("(c) 1996 the VORTALIX developers"), std::string::npos);

  std::vector<std::string> body = c.longForm ? kLongHelp : std::vector<std::string>{};
  body.push_back(kSyntax);
  if (!c.longForm) body.push_back(kHelpLine);
  std::vector<std::string> rows;
  for (size_t i = 0; i < body.size() + 1; ++i)
    rows.push_back(run.screen.RowText(kHeaderRows + 1 + int(i)));
  body.push_back("");  // no empty line or anything else follows
  EXPECT_EQ(rows, body);

  // The text after the header box is light grey ("|07").
  EXPECT_EQ(run.screen.attrs[kHeaderRows].substr(0, 8), "07070707");
  // stdout received the same rows.
  std::string tail = StdoutOf(std::vector<std::string>(body.begin(), body.end() - 1));
  ASSERT_GE(run.out.size(), tail.size());
  EXPECT_EQ(run.out.substr(run.out.size() - tail.size()), tail);
  EXPECT_EQ(run.out.find("DSZLOG-CONVERTER"), std::string::npos);

  EXPECT_EQ(dir.Read("DSZ1.LOG"), kLog);
  EXPECT_EQ(dir.Read("PCETRANS.1"), kOldRecords);
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, HelpScreenTest,
    ::testing::Values(HelpCase{"NoArguments", {}, false}, HelpCase{"OneArgument", {"1"}, false},
                      HelpCase{"TwoArguments", {"1", "z"}, false},
                      HelpCase{"DashQuestion", {"-?"}, true},
                      HelpCase{"DashQuestionWithMore", {"-?", "z", "Z", "6000", "3000"}, true},
                      HelpCase{"SlashQuestion", {"/?"}, false},
                      HelpCase{"SlashQuestionWithMore", {"/?", "z", "Z"}, false}),
    [](const ::testing::TestParamInfo<HelpCase>& info) { return std::string(info.param.name); });

// Help switches after the first argument are not help: the run goes on.
TEST(HelpScreenTest, HelpSwitchAsLaterArgumentRunsNormally) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"1", "-h", "H"}, std::vector<std::string>{"1", "z", "-?"},
        std::vector<std::string>{"1", "?", "/?"}}) {
    TempDir dir;
    dir.Write("DSZ1.LOG", kLog);
    ProgramRun run = RunProgram(dir, args, {{"DSZLOG", "DSZ1.LOG"}});
    EXPECT_EQ(run.exitLevel, 0) << args[1] << " " << args[2] << ": " << run.err;
    EXPECT_EQ(run.screen.RowText(2), Banner()[1]);
    EXPECT_FALSE(dir.Exists("DSZ1.LOG"));
    EXPECT_EQ(dir.Read("PCETRANS.1").size(), 102u);
  }
}

}  // namespace
