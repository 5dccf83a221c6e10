// What the line reader tells beyond the lines (which the text file tests split): a line
// cut to its target, a stop at Ctrl-Z, a failed read.
#include "runtime/line_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Bytes from memory, a few at a time, so that lines cross the reads; `failAt` makes the
// read at that offset fail with error 30 (a read fault).
struct MemorySource {
  std::string bytes;
  size_t offset = 0;
  size_t failAt = std::string::npos;
  uint16_t step = 7;

  static uint16_t Read(void* context, uint8_t* buffer, uint16_t count, uint16_t* done) {
    MemorySource& source = *static_cast<MemorySource*>(context);
    *done = 0;
    if (source.offset >= source.failAt) return 30;
    const size_t left = source.bytes.size() - source.offset;
    const size_t take = std::min<size_t>({left, count, source.step});
    source.bytes.copy(reinterpret_cast<char*>(buffer), take, source.offset);
    source.offset += take;
    *done = static_cast<uint16_t>(take);
    return 0;
  }
};

struct ReadLine {
  std::string text;
  bool cut;
};

std::vector<ReadLine> ReadAll(LineReader& reader, MemorySource& source) {
  reader.Start(MemorySource::Read, &source);
  std::vector<ReadLine> lines;
  ShortString<8> line;
  while (!reader.AtEnd()) {
    reader.ReadLine(line);
    lines.push_back({std::string(line.Data(), line.Length()), reader.LineCut()});
  }
  return lines;
}

TEST(LineReaderTest, TellsWhichLinesWereCut) {
  MemorySource source{"12345678\r123456789\r\nabc\r" + std::string(300, 'x')};
  LineReader reader;
  const std::vector<ReadLine> lines = ReadAll(reader, source);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].text, "12345678");
  EXPECT_FALSE(lines[0].cut);
  EXPECT_EQ(lines[1].text, "12345678");
  EXPECT_TRUE(lines[1].cut);
  EXPECT_EQ(lines[2].text, "abc");
  EXPECT_FALSE(lines[2].cut);
  EXPECT_EQ(lines[3].text, "xxxxxxxx");
  EXPECT_TRUE(lines[3].cut);
  EXPECT_FALSE(reader.EndMarkSeen());
  EXPECT_EQ(reader.ReadError(), 0);
}

TEST(LineReaderTest, TellsAStopAtCtrlZFromTheEnd) {
  MemorySource withMark{
      "a\r\nb\x1a"
      "c\r\n"};
  LineReader reader;
  EXPECT_EQ(ReadAll(reader, withMark).size(), 2u);
  EXPECT_TRUE(reader.EndMarkSeen());
  // Of the first 7 bytes read, the mark, "c" and the CR are unread.
  EXPECT_EQ(reader.Unread(), 3);

  MemorySource plain{"a\r\nb"};
  EXPECT_EQ(ReadAll(reader, plain).size(), 2u);
  EXPECT_FALSE(reader.EndMarkSeen());
}

TEST(LineReaderTest, AFailedReadEndsTheInputWithItsError) {
  MemorySource source{"first\r\nsecond line\r\nthird\r\n"};
  source.failAt = 10;
  LineReader reader;
  const std::vector<ReadLine> lines = ReadAll(reader, source);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].text, "first");
  EXPECT_EQ(lines[1].text, "second ");  // the 14 bytes read before the failure
  EXPECT_EQ(reader.ReadError(), 30);
  EXPECT_TRUE(reader.AtEnd());
}

}  // namespace
