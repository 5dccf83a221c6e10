// The pcetrans command: options, file errors, and the built program run as a user would.
#include "pcetrans_command.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "program_run.h"
#include "tests/support/transfer_record_builder.h"

namespace {

struct Outcome {
  int code;
  std::string out;
  std::string err;
};

// Runs the command in the test process and collects both streams. The tests of the built program
// use RunProgram instead, which also covers the real exit level and standard output.
Outcome RunCommand(const std::vector<std::string>& args) {
  Outcome outcome;
  outcome.code = pcetrans::RunPcetrans(args, &outcome.out, &outcome.err);
  return outcome;
}

// Holds the directory for the record files; a new object is built for each test, so the name
// PCETRANS.1 can be reused.
class PcetransCommandTest : public ::testing::Test {
 protected:
  TempDir dir_;
};

TEST_F(PcetransCommandTest, UsageErrorsExitWith2) {
  // The file exists and is a valid empty one, so the failures below come from the arguments and
  // not from reading it.
  std::string file = dir_.Write("PCETRANS.1", "");
  // In order: no arguments, an option without a file, an unknown option, two formats at once, and
  // two files.
  const std::vector<std::string> cases[] = {
      {}, {"--csv"}, {"--bogus", file}, {"--csv", "--json", file}, {file, file},
  };
  for (const std::vector<std::string>& args : cases) {
    Outcome outcome = RunCommand(args);
    EXPECT_EQ(outcome.code, pcetrans::ExitCode::Usage) << outcome.err;
    EXPECT_TRUE(outcome.out.empty());
    EXPECT_EQ(outcome.err.rfind("pcetrans: ", 0), 0u) << outcome.err;
  }
}

// The direction words are easy to take the wrong way round: a file the caller uploads has UpFlag 1
// and is a download here, because the board received it. The help has to say so, and these texts
// pin that wording down.
TEST_F(PcetransCommandTest, HelpExplainsTheDirectionWords) {
  Outcome outcome = RunCommand({"--help"});
  EXPECT_EQ(outcome.code, 0);
  for (const char* text : {"--csv", "--json", "seen from the BOARD's side",
                           "download  UpFlag 1, ErrorFlag 0: the board received the file",
                           "upload    UpFlag 0, ErrorFlag 0: the board sent the file",
                           "the transfer failed", "invalid", "0/1"}) {
    EXPECT_NE(outcome.out.find(text), std::string::npos) << text;
  }
}

// The message ends with the system's own error text, and the path is repeated as it was given.
TEST_F(PcetransCommandTest, MissingFileIsAnError) {
  std::string missing = dir_.path() + "/PCETRANS.9";
  Outcome outcome = RunCommand({missing});
  EXPECT_EQ(outcome.code, pcetrans::ExitCode::BadFile);
  EXPECT_EQ(outcome.err, "pcetrans: cannot open " + missing + ": No such file or directory\n");
  EXPECT_TRUE(outcome.out.empty());
}

// On Linux a directory can be opened for reading and fails at the first read. It has to be noticed
// before the header is written, or a failed run would leave the start of a table behind.
TEST_F(PcetransCommandTest, DirectoryIsRefusedBeforeAnyOutput) {
  Outcome outcome = RunCommand({dir_.path()});
  EXPECT_EQ(outcome.code, pcetrans::ExitCode::BadFile);
  EXPECT_EQ(outcome.err, "pcetrans: cannot open " + dir_.path() + ": Is a directory\n");
  EXPECT_TRUE(outcome.out.empty()) << outcome.out;
}

// The whole records are shown in every format; then the partial one is reported.
TEST_F(PcetransCommandTest, PartRecordFollowsTheWholeRecordsAndIsReported) {
  // One whole record of 102 bytes and one byte more make the 103 in the message.
  std::string file = dir_.Write("PCETRANS.1", TransferRecordBuilder().Bytes() + "x");
  struct Case {
    const char* option;
    const char* shown;
  };
  // The "--" ends the options without choosing a format and so gives the table.
  const Case cases[] = {{"--json", "{\"record\": 1, \"direction\": \"download\""},
                        {"--csv", "\n1,download,1,0,5000,1678,FILE.ZIP,"},
                        {"--", "FILE.ZIP  C:\\UPLOAD\\FILE.ZIP"}};
  for (const Case& c : cases) {
    Outcome outcome = RunCommand({c.option, file});
    // Part of a record makes the run fail even though the output holds a good row, so a script has
    // to look at the exit code and not just at the output.
    EXPECT_EQ(outcome.code, pcetrans::ExitCode::BadFile) << c.option;
    EXPECT_NE(outcome.out.find(c.shown), std::string::npos) << outcome.out;
    EXPECT_EQ(outcome.err, "pcetrans: " + file +
                               ": length 103 bytes is not a multiple of the 102-byte record "
                               "size: 1 byte of a partial record follows the 1 whole record\n");
  }
}

// Texts that a spreadsheet would run as a formula stay text in CSV.
TEST_F(PcetransCommandTest, CsvKeepsFormulaLikeNamesAsText) {
  // The name needs just the apostrophe. The path contains a comma as well and is quoted, with the
  // apostrophe inside the quotes so that it is the first character of the field's value.
  TransferRecordBuilder record;
  record.name = "=1+1";
  record.path = "@SUM(A1,B1)";
  dir_.Write("PCETRANS.1", record.Bytes());
  Outcome outcome = RunCommand({"--csv", dir_.path() + "/PCETRANS.1"});
  EXPECT_EQ(outcome.code, 0) << outcome.err;
  EXPECT_NE(outcome.out.find("\n1,download,1,0,5000,1678,'=1+1,\"'@SUM(A1,B1)\",\n"),
            std::string::npos)
      << outcome.out;
}

// An endless input is shown as it is read, in bounded memory: the first rows arrive at
// once, and the command ends when the reader of its output goes.
TEST_F(PcetransCommandTest, EndlessInputIsShownAsItIsRead) {
  // Two pipelines run one after the other. In each, head leaves after three lines, and the next
  // write of the command then meets a closed pipe. The tail in the second keeps the third line of
  // the table, which is the first record after the header and its rule.
  const std::string command = std::string(PCETRANS_BIN) + " --csv /dev/zero | head -n 3; " +
                              PCETRANS_BIN + " /dev/zero | head -n 3 | tail -n 1";
  ProgramRun run = RunProgram(dir_, {"-c", command}, {}, "/bin/sh", 20);
  // A shell reports the last command of its last pipeline, here tail, so level 0 says that the
  // pipelines came to an end and not how pcetrans itself exited.
  ASSERT_EQ(run.exitLevel, 0) << run.err;
  // A record of zero bytes has both flags 0, which reads as an upload, with empty texts and a note
  // about the byte count. In the table row checked next, the long run of blanks is an empty name
  // of 12 and an empty path of 80 with gaps of two.
  EXPECT_EQ(run.out.rfind("record,direction,up_flag,error_flag,bytes,cps,name,path,notes\n"
                          "1,upload,0,0,0,0,,,bytes not positive\n"
                          "2,upload,0,0,0,0,,,bytes not positive\n",
                          0),
            0u)
      << run.out;
  // Without the file's records known beforehand, the table's columns hold any record.
  EXPECT_NE(run.out.find("\n       1  upload           0            0      0" +
                         std::string(2 + 12 + 2 + 80 + 2, ' ') + "bytes not positive\n"),
            std::string::npos)
      << run.out;
}

// A file without records is valid: the code is 0 and there is no message. The two line ends
// counted are those of the header and the rule below it.
TEST_F(PcetransCommandTest, EmptyFileGivesTheHeaderOnly) {
  std::string file = dir_.Write("PCETRANS.1", "");
  Outcome table = RunCommand({file});
  EXPECT_EQ(table.code, 0);
  EXPECT_EQ(table.out.rfind("#  Direction", 0), 0u);
  EXPECT_EQ(std::count(table.out.begin(), table.out.end(), '\n'), 2);
  EXPECT_EQ(RunCommand({"--json", file}).out, "[]\n");
}

TEST_F(PcetransCommandTest, FileNamedLikeAnOptionAfterDoubleDash) {
  dir_.Write("--csv", TransferRecordBuilder().Bytes());
  std::string file = dir_.path() + "/--csv";
  // The first argument is still taken as the option, as the CSV row shows; what follows "--" is
  // the file.
  Outcome outcome = RunCommand({"--csv", "--", file});
  EXPECT_EQ(outcome.code, 0) << outcome.err;
  EXPECT_NE(outcome.out.find("1,download,1,0,5000,1678,FILE.ZIP,"), std::string::npos);
}

TEST_F(PcetransCommandTest, BuiltProgramShowsTheFile) {
  // The second record differs in its flag and in a comma within its texts, so the expected output
  // shows both directions and both quoted and plain fields.
  TransferRecordBuilder down;
  down.upFlag = 0;
  down.name = "NEWS,1.TXT";
  down.path = "NEWS,1.TXT";
  dir_.Write("PCETRANS.1", TransferRecordBuilder().Bytes() + down.Bytes());
  ProgramRun run = RunProgram(dir_, {"--csv", "PCETRANS.1"}, {}, PCETRANS_BIN);
  EXPECT_EQ(run.exitLevel, 0) << run.err;
  EXPECT_EQ(run.out,
            "record,direction,up_flag,error_flag,bytes,cps,name,path,notes\n"
            "1,download,1,0,5000,1678,FILE.ZIP,C:\\UPLOAD\\FILE.ZIP,\n"
            "2,upload,0,0,5000,1678,\"NEWS,1.TXT\",\"NEWS,1.TXT\",\n");
  EXPECT_TRUE(run.err.empty());
}

TEST_F(PcetransCommandTest, BuiltProgramReportsAPartRecord) {
  // Fifty bytes are less than one record, so the table has its header and rule but no row.
  dir_.Write("PCETRANS.1", std::string(50, '\0'));
  ProgramRun run = RunProgram(dir_, {"PCETRANS.1"}, {}, PCETRANS_BIN);
  EXPECT_EQ(run.exitLevel, 1);
  EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 2) << run.out;
  // The wording follows the numbers: 50 bytes "follow" and 0 "records", against "1 byte follows
  // the 1 whole record" in the test of a single extra byte.
  EXPECT_EQ(run.err,
            "pcetrans: PCETRANS.1: length 50 bytes is not a multiple of the 102-byte record "
            "size: 50 bytes of a partial record follow the 0 whole records\n");
}

}  // namespace
