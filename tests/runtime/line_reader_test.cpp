// What the line reader tells beyond the lines (which the text file tests split): a line
// cut to its target, a stop at Ctrl-Z, a failed read.
#include "runtime/line_reader.h"

#include <gtest/gtest.h>

#include <random>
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

std::vector<ReadLine> ReadAll(LineReader& reader, MemorySource& source, ShortStringBase& line) {
  reader.Start(MemorySource::Read, &source);
  std::vector<ReadLine> lines;
  while (!reader.AtEnd()) {
    reader.ReadLine(line);
    lines.push_back({std::string(line.Data(), line.Length()), reader.LineCut()});
  }
  return lines;
}

std::vector<ReadLine> ReadAll(LineReader& reader, MemorySource& source) {
  ShortString<8> line;
  return ReadAll(reader, source, line);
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

// The splitting rule byte by byte, as the model the reader must agree with: a line ends at
// CR (with one LF right after it), Ctrl-Z ends the input, characters past the capacity
// are cut.
std::vector<ReadLine> ModelSplit(const std::string& bytes, size_t capacity) {
  std::vector<ReadLine> lines;
  size_t i = 0;
  while (i < bytes.size() && bytes[i] != '\x1a') {
    ReadLine line{"", false};
    while (i < bytes.size() && bytes[i] != '\r' && bytes[i] != '\x1a') {
      if (line.text.size() < capacity)
        line.text += bytes[i];
      else
        line.cut = true;
      ++i;
    }
    if (i < bytes.size() && bytes[i] == '\r') {
      ++i;
      if (i < bytes.size() && bytes[i] == '\n') ++i;
    }
    lines.push_back(line);
  }
  return lines;
}

// Lines of every length around the reader's eight-byte steps and past the target's
// capacity, with control characters, bytes at 80h and up and the bytes next to CR and
// Ctrl-Z inside them, read in steps that put the line ends at every offset of a read.
TEST(LineReaderTest, AgreesWithTheByteByByteRuleWhereverTheLinesFall) {
  const char kAlphabet[] = "ab \t\n\x0c\x0e\x19\x1b\x00\x7f\x80\x8d\x9a\xff";
  std::mt19937 random(1996);
  for (int round = 0; round < 200; ++round) {
    std::string bytes;
    while (bytes.size() < 1500) {
      const size_t length = random() % 8 == 0 ? 250 + random() % 20 : random() % 20;
      for (size_t n = 0; n < length; ++n) {
        const bool text = random() % 4 != 0;
        bytes += text ? 'x' : kAlphabet[random() % (sizeof kAlphabet - 1)];
      }
      bytes += random() % 3 == 0 ? "\r" : "\r\n";
    }
    if (round % 5 == 0) bytes.insert(random() % bytes.size(), 1, '\x1a');
    for (const uint16_t step : {1, 5, 8, 13, 1024}) {
      ShortString<8> shortLine;
      String255 longLine;
      for (ShortStringBase* line : {static_cast<ShortStringBase*>(&shortLine),
                                    static_cast<ShortStringBase*>(&longLine)}) {
        MemorySource source{bytes};
        source.step = step;
        LineReader reader;
        const std::vector<ReadLine> lines = ReadAll(reader, source, *line);
        const std::vector<ReadLine> expected = ModelSplit(bytes, line->Capacity());
        const std::string where = "round " + std::to_string(round) + " step " +
                                  std::to_string(step) + " capacity " +
                                  std::to_string(line->Capacity());
        ASSERT_EQ(lines.size(), expected.size()) << where;
        for (size_t i = 0; i < lines.size(); ++i) {
          ASSERT_EQ(lines[i].text, expected[i].text) << where << " line " << i;
          ASSERT_EQ(lines[i].cut, expected[i].cut) << where << " line " << i;
        }
      }
    }
  }
}

}  // namespace
