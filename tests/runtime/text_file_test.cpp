#include "runtime/text_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc/dos_files.h"
#include "runtime/file_mode.h"
#include "scratch_dir.h"

namespace {

using Lines = std::vector<std::string>;

std::string Text(const ShortStringBase& text) {
  return std::string(text.Data(), text.Length());
}

class TextFileTest : public ::testing::Test {
 protected:
  // Writes `bytes` as a file and reads it back line by line as the log loop does.
  Lines ReadAll(const std::string& bytes) {
    WriteBytes("LOG.TXT", bytes);
    TextFile file;
    file.Assign(String255("LOG.TXT"));
    EXPECT_EQ(file.TryOpenRead(), 0);
    Lines lines;
    String255 line;
    while (!file.AtEnd()) {
      file.ReadLine(line);
      lines.push_back(Text(line));
    }
    EXPECT_EQ(file.TryClose(), 0);
    return lines;
  }

  ScratchDir dir_;
};

struct SplitCase {
  const char* name;
  std::string bytes;
  Lines lines;
};

const SplitCase kSplitCases[] = {
    {"CR ends a line", "a\rb\r", {"a", "b"}},
    {"LF after CR belongs to the line end", "a\r\nb\r\n", {"a", "b"}},
    {"lone LF is text", "a\nb\r\n", {"a\nb"}},
    {"LF before CR is text", "a\n\r\nb", {"a\n", "b"}},
    {"only one LF belongs to the CR", "a\r\n\nb\r\n", {"a", "\nb"}},
    {"two CRs give an empty line", "a\r\rb\r", {"a", "", "b"}},
    {"last line without CR", "a\r\nlast", {"a", "last"}},
    {"single line without CR", "last", {"last"}},
    {"empty file", "", {}},
    {"just CRLF", "\r\n", {""}},
    {"just CR", "\r", {""}},
    {"just LF", "\n", {"\n"}},
    {"Ctrl-Z in the middle",
     "a\r\nb\x1a"
     "c\r\nd\r\n",
     {"a", "b"}},
    {"Ctrl-Z after a line end", "a\r\n\x1a", {"a"}},
    {"Ctrl-Z between CR and LF", "a\r\x1a\nb", {"a"}},
    {"Ctrl-Z first",
     "\x1a"
     "a\r\n",
     {}},
    {"NUL and high bytes are text",
     std::string("a\0\xff\xb3", 4) + "\r\n",
     {std::string("a\0\xff\xb3", 4)}},
};

TEST_F(TextFileTest, LineSplittingTable) {
  for (const SplitCase& c : kSplitCases) EXPECT_EQ(ReadAll(c.bytes), c.lines) << c.name;
}

TEST_F(TextFileTest, LongLineKeepsItsFirst255AndTheNextLineIsIntact) {
  std::string longLine(300, 'x');
  longLine[254] = 'E';  // the last character kept
  longLine[255] = 'Z';  // the first one skipped
  Lines expected = {longLine.substr(0, 255), "next", std::string(255, 'y'), std::string(255, 'w')};
  EXPECT_EQ(
      ReadAll(longLine + "\r\nnext\r\n" + std::string(255, 'y') + "\r\n" + std::string(256, 'w')),
      expected);
}

TEST_F(TextFileTest, LineIsCutToTheTargetsCapacity) {
  WriteBytes("LOG.TXT", "abcdefghijklmnop\r\nq\r\n");
  TextFile file;
  file.Assign(String255("LOG.TXT"));
  ASSERT_EQ(file.TryOpenRead(), 0);
  ShortString<12> line;
  file.ReadLine(line);
  EXPECT_EQ(Text(line), "abcdefghijkl");
  file.ReadLine(line);
  EXPECT_EQ(Text(line), "q");
  EXPECT_TRUE(file.AtEnd());
  file.Close();
}

// A CR as the last byte of one buffer fill and its LF as the first of the next: the LF
// still belongs to the line end. The numbered lines are 10 bytes long, and the first
// line's length moves every CR through all positions modulo 10, so for any buffer size
// some run puts a CR on the last byte of a fill.
TEST_F(TextFileTest, LineEndsAcrossBufferFills) {
  for (int shift = 0; shift < 10; ++shift) {
    Lines expected = {std::string(shift, 's')};
    std::string bytes = expected[0] + "\r\n";
    for (int i = 0; i < 600; ++i) {
      char number[16];
      snprintf(number, sizeof number, "%08d", i);
      expected.push_back(number);
      bytes += std::string(number) + "\r\n";
    }
    EXPECT_EQ(ReadAll(bytes), expected) << "shift " << shift;
  }
}

// The same across a fill with a long line: its skipped rest reaches into the next fill.
TEST_F(TextFileTest, LongLineAcrossBufferFills) {
  for (int length : {1023, 1024, 1025, 2047, 2048}) {
    std::string bytes = std::string(length, 'a') + "\r\nnext\r\n";
    Lines expected = {std::string(255, 'a'), "next"};
    EXPECT_EQ(ReadAll(bytes), expected) << "length " << length;
  }
}

TEST_F(TextFileTest, ReadLineAtTheEndGivesAnEmptyLine) {
  WriteBytes("LOG.TXT", "only\r\n");
  TextFile file;
  file.Assign(String255("LOG.TXT"));
  ASSERT_EQ(file.TryOpenRead(), 0);
  String255 line;
  file.ReadLine(line);
  EXPECT_EQ(Text(line), "only");
  EXPECT_TRUE(file.AtEnd());
  EXPECT_TRUE(file.AtEnd());
  file.ReadLine(line);
  EXPECT_EQ(Text(line), "");
  EXPECT_TRUE(file.AtEnd());
  file.Close();
}

TEST_F(TextFileTest, MissingFileGivesFileNotFound) {
  TextFile file;
  file.Assign(String255("NOLOG.TXT"));
  EXPECT_EQ(file.TryOpenRead(), PcDosError::FileNotFound);
  EXPECT_FALSE(file.IsOpen());
}

// Text files are opened read-only whatever the record files' open mode says.
TEST_F(TextFileTest, OpensReadOnlyWhateverTheFileMode) {
  SetFileMode(PcOpenMode::WriteOnly);
  Lines lines = ReadAll("a\r\nb\r\n");
  SetFileMode(kDefaultFileMode);
  EXPECT_EQ(lines, (Lines{"a", "b"}));
}

TEST_F(TextFileTest, ReadingAClosedFileIsRunTimeError103) {
  EXPECT_EXIT(
      {
        StartProgramWithOutputTo("OUT.TXT");
        TextFile file;
        String255 line;
        file.ReadLine(line);
      },
      ::testing::ExitedWithCode(103), "");
  EXPECT_NE(ReadBytes("OUT.TXT").find("Run-time error 103."), std::string::npos);
}

}  // namespace
