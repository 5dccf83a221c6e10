#include "converter/log_parser.h"
#include "tests/support/case_name.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

using case_name::operator<<;

// A line in the layout of the protocol drivers: code, two blanks, bytes, rate, speed,
// a stretch of figures, the file specification and a trailing number.
std::string LogLine(const std::string& code, const std::string& bytes, const std::string& rate,
                    const std::string& speed, const std::string& spec) {
  return code + "  " + bytes + " " + rate + " bps " + speed + " cps   0 errors     0 1024 " + spec +
         " -1";
}

const std::string kUploadSpec = "C:\\UPLOAD\\FILE.ZIP";

struct ParseCase {
  const char* name;
  std::string line;
  std::string up, down;
  bool kept;
  EntryKind kind;
  int32_t bytes;
  int32_t rawCps;
  uint16_t cps;
  std::string filePath;
  std::string fileName;
};

std::string Text(const ShortStringBase& text) {
  return std::string(text.Data(), text.Length());
}

class ParseLogLineTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseLogLineTest, TakesTheLineApart) {
  const ParseCase& c = GetParam();
  ASSERT_LE(c.line.size(), 255u);
  LogEntry entry;
  bool kept = ParseLogLine(String255(c.line.c_str()), String255(c.up.c_str()),
                           String255(c.down.c_str()), entry);
  ASSERT_EQ(kept, c.kept) << c.line;
  EXPECT_EQ(entry.Kind, c.kind);
  if (!kept) return;
  EXPECT_EQ(entry.Bytes, c.bytes);
  EXPECT_EQ(entry.RawCps, c.rawCps);
  EXPECT_EQ(entry.Cps, c.cps);
  EXPECT_EQ(Text(entry.FilePath), c.filePath);
  EXPECT_EQ(Text(entry.FileName), c.fileName);
}

const std::string kLongName = "C:\\FILES\\AVERYLONGFILENAME.ZIP";
const std::string kLongPath = "C:\\" + std::string(60, 'D') + "\\" + std::string(30, 'E') + ".Z";

INSTANTIATE_TEST_SUITE_P(
    Lines, ParseLogLineTest,
    ::testing::Values(
        ParseCase{"WorkedExample",
                  "z  5000 19200 bps 1678 cps   0 errors     0 1024 C:\\UPLOAD\\FILE.ZIP -1", "z",
                  "Z", true, EntryKind::Up, 5000, 1678, 1678, kUploadSpec, "FILE.ZIP"},
        ParseCase{"Rate115200", LogLine("Z", "15211", "115200", "11520", kUploadSpec), "z", "Z",
                  true, EntryKind::Down, 15211, 11520, 11520, kUploadSpec, "FILE.ZIP"},
        ParseCase{"SpeedAboveCeiling", LogLine("z", "5000", "19200", "65535", kUploadSpec), "z",
                  "Z", true, EntryKind::Up, 5000, 65535, 49500, kUploadSpec, "FILE.ZIP"},
        ParseCase{"SpeedAtCeiling", LogLine("z", "5000", "19200", "49500", kUploadSpec), "z", "Z",
                  true, EntryKind::Up, 5000, 49500, 49500, kUploadSpec, "FILE.ZIP"},
        // A four-character rate: the rate field swallows the speed's first digit.
        ParseCase{"ShortRate", LogLine("z", "5000", "9600", "228", kUploadSpec), "z", "Z", true,
                  EntryKind::Up, 5000, 28, 28, kUploadSpec, "FILE.ZIP"},
        ParseCase{"ShortRateMisplacesTheName", LogLine("z", "5000", "9600", "208", kUploadSpec),
                  "z", "Z", true, EntryKind::Up, 5000, 8, 8, "24", "24"},
        ParseCase{"ZeroBytesDropped", LogLine("z", "0", "19200", "1678", kUploadSpec), "z", "Z",
                  false, EntryKind::Up, 0, 0, 0, "", ""},
        ParseCase{"NegativeBytesDropped", LogLine("z", "-5000", "19200", "1678", kUploadSpec), "z",
                  "Z", false, EntryKind::Up, 0, 0, 0, "", ""},
        ParseCase{"NoBlankAfterBytesDropped", "z  5000", "z", "Z", false, EntryKind::Up, 0, 0, 0,
                  "", ""},
        ParseCase{"BytesNotANumberDropped", LogLine("z", "5000x", "19200", "1678", kUploadSpec),
                  "z", "Z", false, EntryKind::Up, 0, 0, 0, "", ""},
        ParseCase{"SevenDigitSpeedReadsSix", LogLine("z", "5000", "19200", "1234567", kUploadSpec),
                  "z", "Z", true, EntryKind::Up, 5000, 123456, 49500, "24", "24"},
        ParseCase{"SpeedZeroSkips26", LogLine("z", "5000", "19200", "0", kUploadSpec), "z", "Z",
                  true, EntryKind::Up, 5000, 0, 0, kUploadSpec, "FILE.ZIP"},
        ParseCase{"NegativeSpeedKeepsLow16Bits",
                  LogLine("z", "5000", "19200", "-1678", kUploadSpec), "z", "Z", true,
                  EntryKind::Up, 5000, -1678, 63858, kUploadSpec, "FILE.ZIP"},
        ParseCase{"ForwardSlashes", LogLine("z", "5000", "19200", "1678", "D:/FILES/NEWS.TXT"), "z",
                  "Z", true, EntryKind::Up, 5000, 1678, 1678, "D:/FILES/NEWS.TXT", "NEWS.TXT"},
        ParseCase{"MixedSlashes", LogLine("z", "5000", "19200", "1678", "C:\\DL/NEWS.TXT"), "z",
                  "Z", true, EntryKind::Up, 5000, 1678, 1678, "C:\\DL/NEWS.TXT", "NEWS.TXT"},
        ParseCase{"SlashThenBackslash", LogLine("z", "5000", "19200", "1678", "C:/DL\\NEWS.TXT"),
                  "z", "Z", true, EntryKind::Up, 5000, 1678, 1678, "C:/DL\\NEWS.TXT", "NEWS.TXT"},
        ParseCase{"NoDirectory", LogLine("z", "5000", "19200", "1678", "NEWS.TXT"), "z", "Z", true,
                  EntryKind::Up, 5000, 1678, 1678, "NEWS.TXT", "NEWS.TXT"},
        ParseCase{"DriveWithoutSeparator", LogLine("z", "5000", "19200", "1678", "C:FILE.ZIP"), "z",
                  "Z", true, EntryKind::Up, 5000, 1678, 1678, "C:FILE.ZIP", "C:FILE.ZIP"},
        ParseCase{"LowerCaseNameKept", LogLine("z", "5000", "19200", "1678", "c:\\dl\\file1.zip"),
                  "z", "Z", true, EntryKind::Up, 5000, 1678, 1678, "c:\\dl\\file1.zip",
                  "file1.zip"},
        ParseCase{"LongNameCutTo12", LogLine("z", "5000", "19200", "1678", kLongName), "z", "Z",
                  true, EntryKind::Up, 5000, 1678, 1678, kLongName, "AVERYLONGFIL"},
        ParseCase{"LongPathCutTo80", LogLine("z", "5000", "19200", "1678", kLongPath), "z", "Z",
                  true, EntryKind::Up, 5000, 1678, 1678, kLongPath.substr(0, 80),
                  std::string(12, 'E')},
        ParseCase{"TwoCharacterUpCodeNeverMatches",
                  LogLine("z", "5000", "19200", "1678", kUploadSpec), "zz", "Z", true,
                  EntryKind::Error, 5000, 1678, 1678, kUploadSpec, "FILE.ZIP"},
        ParseCase{"OtherCaseIsAnError", LogLine("Z", "5000", "19200", "1678", kUploadSpec), "z",
                  "z", true, EntryKind::Error, 5000, 1678, 1678, kUploadSpec, "FILE.ZIP"},
        ParseCase{"SameCodesGiveDown", LogLine("h", "5000", "19200", "1678", kUploadSpec), "h", "h",
                  true, EntryKind::Down, 5000, 1678, 1678, kUploadSpec, "FILE.ZIP"},
        ParseCase{"OtherCharacterIsAnError", LogLine("L", "5000", "19200", "1678", kUploadSpec),
                  "h", "H", true, EntryKind::Error, 5000, 1678, 1678, kUploadSpec, "FILE.ZIP"},
        ParseCase{"EmptyLineIsADroppedError", "", "z", "Z", false, EntryKind::Error, 0, 0, 0, "",
                  ""},
        ParseCase{"NameWithColourCodeKeptAsRead",
                  LogLine("z", "5000", "19200", "1678", "C:\\UP\\|07A@X1F.ZIP"), "z", "Z", true,
                  EntryKind::Up, 5000, 1678, 1678, "C:\\UP\\|07A@X1F.ZIP", "|07A@X1F.ZIP"}),
    CaseName());

// The search with its skip table finds what a search at every position finds: the rate at
// each place of a line, near misses made of the rate's own characters, and random lines of
// those characters (and one with the top bit set) up to the full length.
TEST(FindLongRateTest, FindsWhatASearchAtEveryPositionFinds) {
  const std::string rate = "115200 bps";
  std::vector<std::string> lines = {"",
                                    "115200 bp",
                                    rate,
                                    " " + rate,
                                    "x" + rate + "y",
                                    "1115200 bps",
                                    "11520 bps 115200 bps",
                                    "115200 bpx115200 bps",
                                    "115200  bps 115200 bps",
                                    "z  5000 11520 bps 1678 cps",
                                    std::string(245, 's') + rate,
                                    std::string(246, 's') + rate};
  std::mt19937 random(1996);
  const char alphabet[] = "1520 bps\xC4";
  for (int i = 0; i < 3000; ++i) {
    std::string line(random() % 256, ' ');
    for (char& ch : line) ch = alphabet[random() % (sizeof alphabet - 1)];
    if (random() % 4 == 0 && line.size() >= rate.size())
      line.replace(random() % (line.size() - rate.size() + 1), rate.size(), rate);
    lines.push_back(line);
  }
  for (const std::string& line : lines) {
    const String255 text(line.c_str());
    const std::string kept(text.Data(), text.Length());
    const size_t expected = kept.find(rate);
    EXPECT_EQ(FindLongRate(text), expected == std::string::npos ? -1 : static_cast<int>(expected))
        << kept;
  }
}

}  // namespace

// The trace names the pieces as the steps cut them, in the line as read, and why a line
// is dropped.
struct TraceCase {
  const char* name;
  std::string line;
  LineDrop drop;
  std::string bytes, rate = "", speed = "", stretch = "", fileSpec = "";
};

class LogLineTraceTest : public ::testing::TestWithParam<TraceCase> {};

TEST_P(LogLineTraceTest, NamesThePieces) {
  const TraceCase& c = GetParam();
  LogEntry entry;
  LogLineTrace trace;
  const bool kept =
      ParseLogLine(String255(c.line.c_str()), String255("z"), String255("Z"), entry, trace);
  EXPECT_EQ(kept, c.drop == LineDrop::None);
  EXPECT_EQ(trace.Drop, c.drop);
  auto piece = [&](uint8_t start, uint8_t end) {
    return end < start ? std::string("(reversed)") : c.line.substr(start, end - start);
  };
  EXPECT_EQ(piece(trace.BytesStart, trace.BytesEnd), c.bytes);
  if (!kept) return;
  EXPECT_EQ(piece(trace.BytesEnd + 1, trace.RateEnd), c.rate);
  EXPECT_EQ(piece(trace.SpeedStart, trace.SpeedEnd), c.speed);
  EXPECT_EQ(piece(trace.SpeedEnd, trace.StretchEnd), c.stretch);
  EXPECT_EQ(piece(trace.FileSpecStart, trace.FileSpecEnd), c.fileSpec);
  EXPECT_EQ(trace.ParsedCps, entry.Cps);
}

const std::string kStretch = " cps   0 errors     0 102";

INSTANTIATE_TEST_SUITE_P(
    LogParser, LogLineTraceTest,
    ::testing::Values(
        TraceCase{"Aligned", LogLine("z", "5000", "19200", "1678", kUploadSpec), LineDrop::None,
                  "5000", "19200 bps ", "1678", kStretch, kUploadSpec},
        TraceCase{"LongRateCountsWhole", LogLine("Z", "15211", "115200", "11520", kUploadSpec),
                  LineDrop::None, "15211", "115200 bps ", "11520", kStretch, kUploadSpec},
        TraceCase{"FourCharacterRateShifts", "z  228 9600 bps 228 cps   0 errors 0 1024 A.ZIP",
                  LineDrop::None, "228", "9600 bps 2", "28", " cps   0 errors 0 1024 A.", "ZIP"},
        TraceCase{"ShortLineEndsEveryPiece", "z  5000 19200", LineDrop::None, "5000", "19200", "",
                  "", ""},
        TraceCase{"ZeroBytes", LogLine("z", "0", "19200", "1678", kUploadSpec), LineDrop::BytesZero,
                  "0"},
        TraceCase{"NegativeBytes", LogLine("z", "-5", "19200", "1678", kUploadSpec),
                  LineDrop::BytesNegative, "-5"},
        TraceCase{"BytesNotANumber", LogLine("z", "5k", "19200", "1678", kUploadSpec),
                  LineDrop::BytesNotANumber, "5k"},
        TraceCase{"NoBlankAfterTheBytes", "z  5000", LineDrop::NoByteEnd, "5000"},
        TraceCase{"EmptyLine", "", LineDrop::NoByteEnd, ""}),
    CaseName());
