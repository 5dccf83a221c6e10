// dszcheck: how each log line is taken, the warnings, the formats, the arguments, files
// that cannot be read, and the built program run as a sysop would.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dszcheck_command.h"
#include "program_run.h"
#include "tests/support/case_name.h"
#include "transfer_row.h"

namespace {

// A line in the layout of the protocol drivers: code, two blanks, bytes, rate, speed,
// a stretch of figures, the file specification and a trailing number.
std::string LogLine(const std::string& code, const std::string& bytes, const std::string& rate,
                    const std::string& speed, const std::string& spec,
                    const std::string& stretch = " cps   0 errors     0 1024 ") {
  // The default stretch is 27 characters long and ends in the blank before the file specification,
  // so callers pass a specification without blanks around it. The figures after the byte count are
  // read by column, so a stretch of another width moves everything behind it and can draw a column
  // warning.
  return code + "  " + bytes + " " + rate + " bps " + speed + stretch + spec + " -1";
}

// Ends each line with CR LF, so an empty string among the lines becomes an empty log line. An LF
// inside a string stays without a CR and does not end the log line; tests use this to join two
// lines into one.
std::string Log(const std::vector<std::string>& lines) {
  std::string log;
  for (const std::string& line : lines) log += line + "\r\n";
  return log;
}

// With the defaults filled in, this is 70 characters, or 72 bytes once Log adds CR LF. The Ctrl-Z
// case below expects exactly that 72, so a change of text here changes the expected message too.
const std::string kUp = LogLine("z", "5000", "19200", "1678", "C:\\UPLOAD\\FILE.ZIP");
// This line is 69 characters, the count expected in the warning about text after a Ctrl-Z. It also
// covers a six-digit rate and forward slashes, which the CleanLog case accepts without a warning.
const std::string kDown = LogLine("Z", "15211", "115200", "11520", "D:/DL/NEWS.TXT");
// L is none of the letters passed as up or down in these tests, so the line becomes an error row.
// It keeps its byte count, speed and name, and draws no warning of its own.
const std::string kError = LogLine("L", "5000", "19200", "1678", "C:\\UPLOAD\\BAD.ZIP");

// Which text goes where depends on the format: a CSV run puts its warnings in err, while the JSON
// and table reports carry them inside out.
struct Outcome {
  int code;
  std::string out;
  std::string err;
};

// Calls the checker inside the test process, so the exact texts can be compared without starting a
// program. Only BuiltProgramChangesNothing runs the dszcheck executable itself.
Outcome Check(const std::vector<std::string>& args) {
  Outcome outcome;
  outcome.code = dszcheck::RunDszcheck(args, &outcome.out, &outcome.err);
  return outcome;
}

// The warnings of a CSV run, from its standard error.
std::vector<std::string> CsvWarnings(const Outcome& outcome) {
  std::vector<std::string> warnings;
  const std::string prefix = "dszcheck: warning: ";
  for (const std::string& line : TextLines(outcome.err)) {
    // rfind with position 0 can match only at the start of the line, so this is a starts-with
    // test. Anything else printed to standard error during a CSV run therefore fails the test.
    EXPECT_EQ(line.rfind(prefix, 0), 0u) << line;
    warnings.push_back(line.substr(prefix.size()));
  }
  return warnings;
}

// GoogleTest builds a new fixture object for each test, so every test gets its own directory and
// can reuse the name DSZ.LOG.
class DszcheckTest : public ::testing::Test {
 protected:
  TempDir dir_;
};

TEST_F(DszcheckTest, EveryLineAsTheConverterTakesIt) {
  const std::string log = dir_.Write(
      "DSZ.LOG", Log({kUp, kDown, kError, LogLine("Z", "70000", "19200", "65535", "BIG.ARJ"),
                      LogLine("z", "0", "19200", "0", "C:\\UPLOAD\\ZERO.ZIP"),
                      LogLine("z", "-5", "19200", "0", "MINUS.ZIP"),
                      LogLine("z", "5k", "19200", "0", "KILO.ZIP"), "z  5000", "", "  ",
                      LogLine("=", "100", "19200", "10", "-EVIL,\"NAME\"")}));
  // Max cps is 6000 and the replacement 3000, so a speed above 6000 is recorded as 3000. The line
  // at 1678 stays as it is, and the one at 11520 becomes 3000.
  const Outcome outcome = Check({"--csv", log, "z", "Z", "6000", "3000"});
  EXPECT_EQ(outcome.out,
            "line,kind,letter,code,bytes,raw_cps,cps_before,cps,name,path,reason\n"
            "1,download,up,z,5000,1678,1678,1678,FILE.ZIP,C:\\UPLOAD\\FILE.ZIP,\n"
            "2,upload,down,Z,15211,11520,11520,3000,NEWS.TXT,D:/DL/NEWS.TXT,\n"
            "3,error,,L,5000,1678,1678,1678,BAD.ZIP,C:\\UPLOAD\\BAD.ZIP,first character L is "
            "neither the up letter z nor the down letter Z\n"
            "4,upload,down,Z,70000,65535,49500,3000,BIG.ARJ,BIG.ARJ,\n"
            "5,dropped,up,z,0,0,0,0,,,byte count 0\n"
            "6,dropped,up,z,-5,0,0,0,,,byte count -5 is negative\n"
            "7,dropped,up,z,0,0,0,0,,,\"byte count \"\"5k\"\" is not a number\"\n"
            "8,dropped,up,z,0,0,0,0,,,no blank after the byte count: the line is too short\n"
            "9,dropped,,,0,0,0,0,,,empty line\n"
            "10,dropped,,\" \",0,0,0,0,,,blank line\n"
            "11,error,,'=,100,10,10,10,\"'-EVIL,\"\"NAME\"\"\",\"'-EVIL,\"\"NAME\"\"\",first "
            "character = is neither the up letter z nor the down letter Z\n");
  EXPECT_EQ(outcome.code, dszcheck::ExitCode::Warnings);
  EXPECT_EQ(CsvWarnings(outcome),
            (std::vector<std::string>{
                "line 5: byte count 0: dropped, no record and not in the totals",
                "line 6: byte count -5 is negative: dropped, no record and not in the totals",
                "line 7: byte count \"5k\" is not a number: dropped, no record and not in the "
                "totals",
                "line 8: no blank after the byte count: the line is too short: dropped, no "
                "record and not in the totals"}));
}

// The records the converter writes for a log are the lines that dszcheck shows with an
// entry, with the same figures and texts, and the same direction word as pcetrans gives.
TEST_F(DszcheckTest, AgreesWithTheConvertersRecords) {
  // The fifth entry holds an LF without CR, so both programs must take its two lines as one. The
  // others bring a zero byte count that leaves no record, a path of 106 characters, and a stretch
  // two characters wider than the default.
  const std::string log = Log(
      {kUp, kDown, kError, LogLine("z", "0", "19200", "0", "ZERO.ZIP"),
       "z  228 9600 bps 228 cps   0 errors 0 1024 A.ZIP -1\nZ  99 19200 bps 7 cps x",
       LogLine("Z", "70000", "19200", "65535", "C:\\" + std::string(90, 'P') + "\\LONGNAME.EXT"),
       LogLine("z", "12", "2400", "9", "N.TXT", " cps   0 errors      10 1024 ")});
  dir_.Write("DSZ.LOG", log);
  // The letters and speeds here must stay the same as those given to the converter in the next
  // step, or the two results would differ for a reason that has nothing to do with how the log is
  // read.
  const Outcome checked = Check({"--csv", dir_.path() + "/DSZ.LOG", "z", "Z", "6000", "3000"});
  ProgramRun run = RunProgram(dir_, {"1", "z", "Z", "6000", "3000"},
                              {{"DSZLOG", "DSZ.LOG"}, {"PCEXPRESS", dir_.path()}});
  // A fatal check, because the record file decoded next is only worth reading if the converter
  // finished.
  ASSERT_EQ(run.exitLevel, 0) << run.out << run.err;
  std::vector<pcetrans::TransferRow> records;
  std::string error;
  ASSERT_TRUE(pcetrans::DecodeRecordFile(dir_.Read("PCETRANS.1"), &records, &error)) << error;

  // Dropped lines have no record, so their rows are left out before the two lists are paired by
  // position. The header does not contain ",dropped," and so passes the filter, which is why it is
  // erased afterwards.
  std::vector<std::string> expected;
  for (const std::string& row : TextLines(checked.out))
    if (row.find(",dropped,") == std::string::npos) expected.push_back(row);
  expected.erase(expected.begin());  // the header
  // Each record is written as direction, bytes, cps, name and path, the order in which the row's
  // fields are put together below. For the second log line that gives
  // "upload,15211,3000,NEWS.TXT,D:/DL/NEWS.TXT".
  std::vector<std::string> recorded;
  for (const pcetrans::TransferRow& record : records)
    recorded.push_back(std::string(pcetrans::DirectionWord(record.direction)) + "," +
                       std::to_string(record.bytes) + "," + std::to_string(record.cps) + "," +
                       record.name + "," + record.path);
  // This has to stop the test on a mismatch, since the loop uses one index for both lists.
  ASSERT_EQ(recorded.size(), expected.size()) << checked.out;
  for (size_t i = 0; i < recorded.size(); ++i) {
    // line,kind,letter,code,bytes,raw_cps,cps_before,cps,name,path,reason
    std::vector<std::string> fields;
    std::string field;
    // The added comma closes the last field, which would otherwise never be pushed. The split
    // knows nothing of CSV quoting, so names in this test's log must hold no commas or quotes, nor
    // begin with a character that gets an apostrophe.
    for (char ch : expected[i] + ",") {
      if (ch != ',') {
        field += ch;
        continue;
      }
      fields.push_back(field);
      field.clear();
    }
    // Fields 1, 4, 7, 8 and 9 are kind, bytes, cps, name and path. The speed compared is the final
    // one, after the replacement rule, because that is what the converter records.
    EXPECT_EQ(recorded[i],
              fields[1] + "," + fields[4] + "," + fields[7] + "," + fields[8] + "," + fields[9])
        << expected[i];
  }
}

// One log with its arguments and the warnings it must give. An empty warnings list is a claim too:
// the run must stay silent and exit with 0.
struct WarningCase {
  const char* name;
  std::string log;
  std::vector<std::string> args;      // letters and speeds
  std::vector<std::string> warnings;  // a part of each warning, in order
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// WarningCase. Without it a failing case would be printed as raw bytes.
void PrintTo(const WarningCase& c, std::ostream* os) {
  *os << c.name;
}

class DszcheckWarningTest : public ::testing::TestWithParam<WarningCase> {};

TEST_P(DszcheckWarningTest, WarnsAboutWhatCanBeMended) {
  const WarningCase& c = GetParam();
  TempDir dir;
  // The option and the log come first, then the case's own letters and speeds, so a case can leave
  // out the speeds or give max cps alone.
  std::vector<std::string> args = {"--csv", dir.Write("DSZ.LOG", c.log)};
  args.insert(args.end(), c.args.begin(), c.args.end());
  const Outcome outcome = Check(args);
  const std::vector<std::string> warnings = CsvWarnings(outcome);
  // The expected level follows from the list: any warning makes it 1, none makes it 0.
  EXPECT_EQ(outcome.code, c.warnings.empty() ? 0 : 1) << outcome.err;
  // The count must match exactly, so a case also fails on a warning it does not name. Being fatal,
  // the check keeps the index below within both lists.
  ASSERT_EQ(warnings.size(), c.warnings.size()) << outcome.err;
  for (size_t i = 0; i < warnings.size(); ++i)
    EXPECT_NE(warnings[i].find(c.warnings[i]), std::string::npos) << warnings[i];
}

// The count must not be negative, as the cast to size_t would turn it into a huge number of lines.
std::string Repeated(const std::string& line, int times) {
  std::vector<std::string> lines(static_cast<size_t>(times), line);
  return Log(lines);
}

// Some expected numbers are worked out from the input. Max cps 65535 has the low 16 bits FFFF,
// which is -1 as a signed number, so any replacement from 0 up is above it. A replacement of -5 is
// recorded as 65536 - 5 = 65531. Thirteen zero-byte lines give ten warnings and one closing line
// for the other 3. With "6k" read as 0, a replacement of 0 is not above max cps, so only one
// warning follows. Two lone LFs before a CR join 3 lines, but an LF at the very end starts no new
// one.
INSTANTIATE_TEST_SUITE_P(
    Dszcheck, DszcheckWarningTest,
    ::testing::Values(
        WarningCase{
            "CleanLog", Log({kUp, kDown, kError, "", "  "}), {"z", "Z", "6000", "3000"}, {}},
        WarningCase{"EmptyLog", "", {"z", "Z"}, {}},
        WarningCase{"BlankLinesMatchNoLetterQuietly", Log({"", "   "}), {"z", "Z"}, {}},
        WarningCase{"LettersMatchNoLine",
                    Log({kUp, kUp, kDown, kError}),
                    {"h", "H"},
                    {"no line starts with the up letter h or the down letter H, so no file "
                     "counts as a download or an upload: the letters are probably wrong (case "
                     "matters); the log's lines start with z (2 lines), L (1 line), Z (1 line)"}},
        WarningCase{"LetterOfTwoCharacters",
                    Log({kDown}),
                    {"zz", "Z"},
                    {"the up letter \"zz\" is not one character: no line can match it"}},
        WarningCase{"SameLetters",
                    Log({kUp}),
                    {"z", "z"},
                    {"both z: the converter takes every such line as the down letter's, an "
                     "upload"}},
        WarningCase{"LoneLineFeeds",
                    kUp + "\n" + kUp + "\n" + kUp + "\r\n" + kDown + "\r\n",
                    {"z", "Z"},
                    {"line 1: 2 LFs without CR: 3 log lines are read as one, since only CR ends a "
                     "line"}},
        // A log saved with LF line ends is one line; its last LF starts no further line.
        WarningCase{"LineFeedEndsTheLog",
                    kUp + "\n" + kUp + "\n",
                    {"z", "Z"},
                    {"line 1: 2 LFs without CR: 2 log lines are read as one"}},
        WarningCase{"OneLineEndingInALineFeed",
                    Log({kDown}) + kUp + "\n",
                    {"z", "Z"},
                    {"line 2: ends in an LF without CR: the converter reads the LF as part of "
                     "the line"}},
        WarningCase{"FourCharacterRate",
                    Log({"z  228 9600 bps 228 cps   0 errors     0 1024 A.ZIP -1"}),
                    {"z", "Z"},
                    {"line 1: columns do not line up: the rate field (10 characters after the "
                     "byte count: 5 of rate, \" bps\", a blank) is \"9600 bps 2\""}},
        WarningCase{
            "SpeedWithALeadingZero",
            Log({LogLine("z", "5000", "19200", "01678", "A.ZIP")}),
            {"z", "Z"},
            {"line 1: columns do not line up: the speed is read as 1678 from \"01678 cps "}},
        WarningCase{"StretchEndsInsideTheFileSpec",
                    Log({LogLine("z", "5000", "19200", "1678", "C:\\UPLOAD\\FILE.ZIP",
                                 " cps   0 errors      10 1024 ")}),
                    {"z", "Z"},
                    {"line 1: columns do not line up: the 25 characters after the speed end "
                     "inside \"1024\""}},
        WarningCase{"NoFileName",
                    Log({"z  5000 19200 bps 1678 cps"}),
                    {"z", "Z"},
                    {"line 1: no file name where the converter reads it"}},
        WarningCase{"LongLine",
                    Log({kUp + std::string(300, ' ') + "X"}),
                    {"z", "Z"},
                    {"line 1: longer than 255 characters: the converter reads the first 255"}},
        WarningCase{"TextAfterCtrlZ",
                    Log({kUp}) + "\x1a" + kDown,
                    {"z", "Z"},
                    {"line 1: a Ctrl-Z (end-of-file mark) ends the log here: the converter "
                     "ignores the 69 bytes after it"}},
        WarningCase{"CtrlZAtTheEndIsQuiet", Log({kUp}) + "\x1a", {"z", "Z"}, {}},
        WarningCase{"CtrlZFirst",
                    "\x1a" + Log({kUp}),
                    {"z", "Z"},
                    {"the log begins with a Ctrl-Z (end-of-file mark): the converter ignores the "
                     "72 bytes after it"}},
        WarningCase{"ManyLinesOfOneKindAreCounted",
                    Repeated(LogLine("z", "0", "19200", "0", "A.ZIP"), 13),
                    {"z", "Z"},
                    {"line 1: byte count 0", "line 2:", "line 3:", "line 4:", "line 5:", "line 6:",
                     "line 7:", "line 8:", "line 9:", "line 10: byte count 0",
                     "... and 3 more lines with a byte count of 0 or less, or none"}},
        WarningCase{"MaxCpsWithoutReplacement",
                    Log({kUp}),
                    {"z", "Z", "6000"},
                    {"max cps is given without a replacement: the converter replaces no speed"}},
        WarningCase{"MaxCpsNotANumber",
                    Log({kUp}),
                    {"z", "Z", "6k", "0"},
                    {"max cps \"6k\" is not a number: the converter reads it as 0"}},
        WarningCase{"MaxCpsBeyond16Bits",
                    Log({kUp}),
                    {"z", "Z", "65535", "3000"},
                    {"max cps 65535 is beyond -32768 to 32767: the converter takes its low 16 "
                     "bits, -1",
                     "the replacement 3000 is above max cps -1: the converter replaces no speed"}},
        WarningCase{"ReplacementAboveMaxCps",
                    Log({kUp}),
                    {"z", "Z", "3000", "6000"},
                    {"the replacement 6000 is above max cps 3000"}},
        WarningCase{"NegativeReplacement",
                    Log({kUp}),
                    {"z", "Z", "-1", "-5"},
                    {"the replacement -5 is negative: speeds above max cps are recorded as "
                     "65531"}}),
    CaseName());

TEST_F(DszcheckTest, JsonHasTheLinesCountsAndWarnings) {
  const std::string log =
      dir_.Write("DSZ.LOG", Log({kUp, LogLine("Z", "0", "19200", "0", "\x81.TXT")}));
  // The JSON report carries its warnings itself, so standard error must be empty even though the
  // level is 1.
  const Outcome outcome = Check({"--json", log, "z", "Z"});
  EXPECT_EQ(outcome.code, 1);
  EXPECT_EQ(outcome.err, "");
  // The second line keeps its letter "down" but is counted as dropped, not as an upload: a line
  // adds to one count only. Backslashes in paths are doubled, as JSON strings need.
  EXPECT_EQ(outcome.out,
            "{\n"
            "  \"lines\": [\n"
            "    {\"line\": 1, \"kind\": \"download\", \"letter\": \"up\", \"code\": \"z\", "
            "\"bytes\": 5000, \"raw_cps\": 1678, \"cps_before\": 1678, \"cps\": 1678, \"name\": "
            "\"FILE.ZIP\", \"path\": "
            "\"C:\\\\UPLOAD\\\\FILE.ZIP\", \"reason\": \"\"},\n"
            "    {\"line\": 2, \"kind\": \"dropped\", \"letter\": \"down\", \"code\": \"Z\", "
            "\"bytes\": 0, \"raw_cps\": 0, \"cps_before\": 0, \"cps\": 0, \"name\": \"\", "
            "\"path\": \"\", \"reason\": "
            "\"byte count 0\"}\n"
            "  ],\n"
            "  \"counts\": {\"download\": 1, \"upload\": 0, \"error\": 0, \"dropped\": 1},\n"
            "  \"warnings\": [\n"
            "    \"line 2: byte count 0: dropped, no record and not in the totals\"\n"
            "  ]\n"
            "}\n");
  // With no lines, both lists close on the same line as "[]", and all four counts are still
  // present with 0, so a reader of the JSON finds the same keys for any log.
  dir_.Write("EMPTY.LOG", "");
  EXPECT_EQ(Check({"--json", dir_.path() + "/EMPTY.LOG", "z", "Z"}).out,
            "{\n  \"lines\": [],\n  \"counts\": {\"download\": 0, \"upload\": 0, \"error\": 0, "
            "\"dropped\": 0},\n  \"warnings\": []\n}\n");
}

TEST_F(DszcheckTest, TableLinesUpAndEndsWithTheWarnings) {
  const std::string log = dir_.Write("DSZ.LOG", Log({kUp, kError}));
  // An error row alone is nothing to warn about, so the level is 0 although one of the two lines
  // matched neither letter.
  const Outcome clean = Check({log, "z", "Z"});
  EXPECT_EQ(clean.code, 0);
  // Each column is as wide as its longest text or its heading: Bytes takes 5 because of the
  // heading, Path 18 because of C:\UPLOAD\FILE.ZIP. The first row has no reason and ends right
  // after the path, without trailing blanks.
  EXPECT_EQ(clean.out,
            "Line  Kind      Letter  Bytes  Cps read   Cps  Name      Path                Reason\n"
            "----  --------  ------  -----  --------  ----  --------  ------------------  "
            "------------------------------------------------------------------\n"
            "   1  download  up       5000      1678  1678  FILE.ZIP  C:\\UPLOAD\\FILE.ZIP\n"
            "   2  error              5000      1678  1678  BAD.ZIP   C:\\UPLOAD\\BAD.ZIP   first "
            "character L is neither the up letter z nor the down letter Z\n"
            "\n"
            "2 lines: 1 download, 0 upload, 1 error, 0 dropped\n"
            "Nothing to warn about.\n");
  // The same log with letters that match no line shows the other ending: the warnings take the
  // place of "Nothing to warn about." and go to standard output with the table.
  const Outcome warned = Check({log, "h", "H"});
  EXPECT_EQ(warned.code, 1);
  EXPECT_NE(warned.out.find("\nWarnings:\n  no line starts with the up letter h"),
            std::string::npos)
      << warned.out;
}

TEST_F(DszcheckTest, UsageErrorsAndUnreadableLogsExitWith2) {
  const std::string log = dir_.Write("DSZ.LOG", Log({kUp}));
  // Opening a directory for reading can succeed on POSIX systems, so this case asks for a message
  // of its own rather than the system's error text.
  mkdir((dir_.path() + "/DIR.LOG").c_str(), 0755);
  // Each message is only a part of standard error, since for files the path stands before it. The
  // first case also checks that the usage text follows the complaint.
  const struct {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{}, "dszcheck: give the log and both letters\nUsage: dszcheck"},
      {{log, "z"}, "dszcheck: give the log and both letters\n"},
      {{log, "z", "Z", "1", "2", "3"}, "dszcheck: too many arguments\n"},
      {{"--bogus", log, "z", "Z"}, "dszcheck: unknown option --bogus (try --help)\n"},
      {{"--csv", "--json", log, "z", "Z"}, "dszcheck: --csv and --json cannot be used together\n"},
      {{dir_.path() + "/NONE.LOG", "z", "Z"}, "No such file or directory\n"},
      {{dir_.path() + "/DIR.LOG", "z", "Z"}, ": a directory, not a transfer log\n"},
      {{"/dev/null", "z", "Z"}, ": not a regular file (a device or pipe), not a transfer log\n"},
  };
  for (const auto& c : cases) {
    const Outcome outcome = Check(c.args);
    EXPECT_EQ(outcome.code, dszcheck::ExitCode::NotChecked) << outcome.err;
    // A refused run prints no part of a report, so a script reading standard output never gets a
    // header without a result.
    EXPECT_EQ(outcome.out, "");
    EXPECT_NE(outcome.err.find(c.message), std::string::npos) << outcome.err;
  }
}

// Negative speeds are arguments, not options; "--" lets a log be named like an option.
TEST_F(DszcheckTest, NegativeNumbersAndDoubleDash) {
  dir_.Write("-x", Log({kUp}));
  // The speed 1678 is above max cps -1 and is replaced by -2, which is recorded as 65536 - 2 =
  // 65534. The negative replacement draws a warning, hence level 1.
  const Outcome outcome = Check({"--csv", "--", dir_.path() + "/-x", "z", "Z", "-1", "-2"});
  EXPECT_EQ(outcome.code, 1) << outcome.err;
  EXPECT_NE(outcome.out.find("\n1,download,up,z,5000,1678,1678,65534,"), std::string::npos)
      << outcome.out;
}

TEST_F(DszcheckTest, HelpNamesTheLettersAsTheReportDoes) {
  // Help wins over the unknown option after it; without --help, --bogus would end with level 2.
  const Outcome outcome = Check({"--help", "--bogus"});
  EXPECT_EQ(outcome.code, 0);
  EXPECT_EQ(outcome.out, dszcheck::kHelpText);
  // Some of these texts contain a line break, so wrapping the help text differently fails this
  // test even when the words stay the same.
  for (const char* text :
       {"Usage: dszcheck [--csv | --json] LOG UP DOWN [MAXCPS REPLACEMENT]", "caller UPLOADED",
        "as a Download and counts it under D/L", "caller\n               DOWNLOADED",
        "shown as an Upload, counted under U/L", "changes\nnothing", "0 nothing to warn about",
        "download (the UP letter: the board received the file)",
        "upload (the DOWN letter: the board sent it)", "Swapped letters cannot be detected",
        "upload a\nsmall file to the board yourself and download one", "1 warnings",
        "2 wrong usage"})
    EXPECT_NE(outcome.out.find(text), std::string::npos) << text;
}

// Lines of any bytes and length, a log of LFs only, NUL bytes: every line is shown and
// nothing hangs.
TEST_F(DszcheckTest, BinaryAndHugeInputIsShownWhole) {
  std::string bytes;
  // 7919 is odd, so any 256 steps in a row give each byte value once, including NUL, CR, LF and
  // Ctrl-Z. The largest product, 19999 * 7919, is about 158 million and fits an int.
  for (int i = 0; i < 20000; ++i) bytes += static_cast<char>((i * 7919) % 256);
  bytes += std::string(100000, 'z') + "\r" + std::string(5000, '\n');
  const std::string log = dir_.Write("BIN.LOG", bytes);
  // "--" only ends the options, so the third round gives the table, the format used when none is
  // named.
  for (const char* format : {"--csv", "--json", "--"}) {
    const Outcome outcome = Check({format, log, "z", "Z", "$7FFF", "+0"});
    EXPECT_EQ(outcome.code, 1) << format;
    EXPECT_FALSE(outcome.out.empty());
  }
}

// The built program, as a sysop runs it: levels, output, and the log left as it was.
TEST_F(DszcheckTest, BuiltProgramChangesNothing) {
  const std::string contents = Log({kUp, kDown, LogLine("z", "0", "19200", "0", "A.ZIP")});
  dir_.Write("DSZ.LOG", contents);
  // Done before the first stat, so that the mode compared at the end is the read-only one.
  chmod((dir_.path() + "/DSZ.LOG").c_str(), 0444);
  struct stat before;
  ASSERT_EQ(stat((dir_.path() + "/DSZ.LOG").c_str(), &before), 0);

  // The zero-byte third line makes every readable run end with level 1. For level 2 the output
  // text is empty, which find matches anywhere, so those runs are judged by their standard error
  // instead.
  const struct {
    std::vector<std::string> args;
    int level;
    const char* out;
  } runs[] = {
      {{"DSZ.LOG", "z", "Z"}, 1, "   3  dropped   up          0"},
      {{"--csv", "DSZ.LOG", "z", "Z", "6000", "3000"},
       1,
       "\n2,upload,down,Z,15211,11520,11520,3000,"},
      {{"--json", "DSZ.LOG", "q", "Q"}, 1, "\"no line starts with the up letter q"},
      {{"NONE.LOG", "z", "Z"}, 2, ""},
      {{"DSZ.LOG"}, 2, ""},
  };
  for (const auto& r : runs) {
    // The last argument chooses the program to run; the call without it in
    // AgreesWithTheConvertersRecords runs the converter.
    ProgramRun run = RunProgram(dir_, r.args, {}, DSZCHECK_BIN);
    EXPECT_EQ(run.exitLevel, r.level) << run.err;
    EXPECT_NE(run.out.find(r.out), std::string::npos) << run.out;
    if (r.level == 2) {
      EXPECT_EQ(run.err.rfind("dszcheck: ", 0), 0u) << run.err;
    }
  }
  // Level 0 needs a log of its own, because DSZ.LOG has a line that always draws a warning.
  dir_.Write("CLEAN.LOG", Log({kUp}));
  EXPECT_EQ(RunProgram(dir_, {"CLEAN.LOG", "z", "Z"}, {}, DSZCHECK_BIN).exitLevel, 0);

  struct stat after;
  ASSERT_EQ(stat((dir_.path() + "/DSZ.LOG").c_str(), &after), 0);
  // Equal contents would not reveal a rewrite with the same bytes, so the modification time is
  // compared as well, down to nanoseconds because all the runs may fall within one second.
  // PCETRANS.1 is the file the converter leaves its records in; a check must not create it.
  EXPECT_EQ(dir_.Read("DSZ.LOG"), contents);
  EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
  EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
  EXPECT_EQ(after.st_mode, before.st_mode);
  EXPECT_FALSE(dir_.Exists("PCETRANS.1"));
}

// Output that cannot be written is reported with level 2, after the lines it could take.
TEST_F(DszcheckTest, OutputThatCannotBeWrittenExitsWith2) {
  const std::string log = dir_.Write("DSZ.LOG", Log({kUp, kUp}));
  std::string err;
  int pieces = 0;
  // This form of the call hands the output to a function piece by piece, and a false return means
  // the piece could not be written. The counter makes the first piece succeed and the second fail;
  // it is captured by reference so the test can read it afterwards.
  const int code = dszcheck::RunDszcheck(
      {"--csv", log, "z", "Z"}, [&pieces](const std::string&) { return ++pieces < 2; }, &err);
  EXPECT_EQ(code, dszcheck::ExitCode::NotChecked);
  EXPECT_EQ(err, "dszcheck: the output cannot be written\n");
  // Exactly 2 shows that writing stops at the first failure: a further attempt would have raised
  // the count to 3.
  EXPECT_EQ(pieces, 2);
}

}  // namespace
