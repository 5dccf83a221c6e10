#include "runtime/short_string.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Text(const ShortStringBase& text) {
  return std::string(text.Data(), text.Length());
}

TEST(ShortString, AssignAndAppendKeepTheFirstCharactersAndSayWhetherAllFitted) {
  ShortString<5> text;
  EXPECT_TRUE(text.Assign("abc"));
  EXPECT_FALSE(text.Append("defg"));
  EXPECT_EQ(Text(text), "abcde");
  EXPECT_FALSE(text.Append('z'));
  EXPECT_EQ(Text(text), "abcde");
  EXPECT_FALSE(text.Assign("0123456789"));
  EXPECT_EQ(Text(text), "01234");
  EXPECT_TRUE(text.Assign(""));
  EXPECT_TRUE(text.Empty());
}

TEST(ShortString, FullCapacityOf255) {
  std::string long_text(300, 'q');
  String255 text(long_text.c_str());
  EXPECT_EQ(text.Length(), 255);
  EXPECT_EQ(Text(text), long_text.substr(0, 255));
}

TEST(ShortString, CopyBetweenCapacitiesCutsToTheTarget) {
  String255 source("C:\\UPLOAD\\FILE.ZIP");
  ShortString<12> small(source);
  EXPECT_EQ(Text(small), "C:\\UPLOAD\\FI");
  ShortString<12> assigned;
  assigned = source;
  EXPECT_EQ(Text(assigned), "C:\\UPLOAD\\FI");
}

// Assignment through base references copies characters into the target's own storage.
TEST(ShortString, AssignmentThroughTheBaseKeepsTheTargetsStorage) {
  ShortString<10> source("hello");
  ShortString<3> target("xy");
  ShortStringBase& targetBase = target;
  const ShortStringBase& sourceBase = source;
  targetBase = sourceBase;
  source.Set(0, 'J');
  EXPECT_EQ(target.Capacity(), 3);
  EXPECT_EQ(Text(target), "hel");
}

struct DeleteCase {
  const char* text;
  uint8_t index;
  uint8_t count;
  const char* result;
};

constexpr DeleteCase kDeleteCases[] = {
    {"abcdef", 0, 2, "cdef"},   {"abcdef", 2, 2, "abef"},   {"abcdef", 4, 200, "abcd"},
    {"abcdef", 5, 1, "abcde"},  {"abcdef", 6, 1, "abcdef"}, {"abcdef", 255, 255, "abcdef"},
    {"abcdef", 0, 0, "abcdef"}, {"abcdef", 0, 255, ""},     {"", 0, 1, ""},
};

TEST(ShortString, DeleteTable) {
  for (const DeleteCase& c : kDeleteCases) {
    String255 text(c.text);
    text.Delete(c.index, c.count);
    EXPECT_EQ(Text(text), c.result) << c.text << " " << int(c.index) << "," << int(c.count);
  }
}

struct FindCase {
  const char* text;
  const char* needle;
  int position;
};

constexpr FindCase kFindCases[] = {
    {"x 115200 bps 115200 bps", "115200 bps", 2},
    {"abc", "c", 2},
    {"abc", "abc", 0},
    {"abc", "abcd", -1},
    {"abc", "d", -1},
    {"aab", "ab", 1},
    {"", "a", -1},
    {"abc", "", 0},
};

TEST(ShortString, FindTable) {
  for (const FindCase& c : kFindCases) {
    String255 text(c.text);
    EXPECT_EQ(text.Find(c.needle), c.position) << c.text << " / " << c.needle;
  }
}

TEST(ShortString, FindLooksOnlyWithinTheLength) {
  String255 text("abcdef");
  text.Truncate(3);
  EXPECT_EQ(text.Find("de"), -1);
  EXPECT_EQ(text.Find('d'), -1);
  EXPECT_FALSE(text.Contains('e'));
}

TEST(ShortString, CopyToCutsAndTerminates) {
  String255 text("ABCDEFGH");
  char out[5] = {'x', 'x', 'x', 'x', 'x'};
  text.CopyTo(out, sizeof out);
  EXPECT_STREQ(out, "ABCD");
}

// Append copies the characters as they were when it began, the string's own text included,
// and CopyChars writes exactly the count it is given.
TEST(ShortString, AppendOfItsOwnTextCopiesWhatItHeld) {
  String255 text("abc");
  EXPECT_TRUE(text.Append(text));
  EXPECT_EQ(Text(text), "abcabc");
  EXPECT_TRUE(text.Append(text.Data() + 1, 2));
  EXPECT_EQ(Text(text), "abcabcbc");
  ShortString<5> small("abc");
  EXPECT_FALSE(small.Append(small));
  EXPECT_EQ(Text(small), "abcab");

  char out[] = "-----";
  ShortStringBase::CopyChars(out + 1, "xyz", 3);
  EXPECT_STREQ(out, "-xyz-");
  ShortStringBase::CopyChars(out, "q", 0);
  EXPECT_STREQ(out, "-xyz-");
}

}  // namespace
