// The tools' CSV and JSON fields: quoting, formula-like texts and escapes; counts in texts.
#include "text_fields.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

// Quotes are put around a field for a comma, a quote, a line break, or a blank at either end. A
// blank inside is no reason, and an empty field stays empty. Inner quotes are doubled.
TEST(CsvFieldTest, QuotesSpecialFields) {
  const std::pair<const char*, const char*> cases[] = {
      {"", ""},
      {"PLAIN.ZIP", "PLAIN.ZIP"},
      {"A,B", "\"A,B\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {" LEADING", "\" LEADING\""},
      {"TRAILING ", "\"TRAILING \""},
      {"IN SIDE", "IN SIDE"},
      {"two\r\nlines", "\"two\r\nlines\""},
  };
  for (const auto& c : cases) EXPECT_EQ(toolcommon::CsvField(c.first), c.second) << c.first;
}

// The first character alone decides on the apostrophe: =, +, -, @, tab or CR. A=B and the text
// with a blank before its = get none. The apostrophe is added within the quotes, as =A,B shows,
// and a tab by itself needs no quotes while a CR does.
TEST(CsvTextFieldTest, FormulaLikeTextsGetAnApostrophe) {
  const std::pair<const char*, const char*> cases[] = {
      {"=CMD()", "'=CMD()"},    {"+1", "'+1"},      {"-2", "'-2"},
      {"@A1", "'@A1"},          {"\tX", "'\tX"},    {"\rX", "\"'\rX\""},
      {"=A,B", "\"'=A,B\""},    {"A=B", "A=B"},     {"", ""},
      {"FILE.ZIP", "FILE.ZIP"}, {" =X", "\" =X\""},
  };
  for (const auto& c : cases) EXPECT_EQ(toolcommon::CsvTextField(c.first), c.second) << c.first;
}

TEST(JsonStringTest, EscapesQuotesBackslashesAndControls) {
  // Control characters are written as four hexadecimal digits, the line feed too, with no short
  // form such as \n. Characters beyond ASCII pass through as UTF-8.
  const std::pair<std::string, std::string> cases[] = {
      {"", "\"\""},
      {"A\\B", "\"A\\\\B\""},
      {"\"", "\"\\\"\""},
      {std::string("\x01\x1f\n", 3), "\"\\u0001\\u001f\\u000a\""},
      {"\u2554", "\"\u2554\""},
  };
  for (const auto& c : cases) EXPECT_EQ(toolcommon::JsonString(c.first), c.second);
}

// Zero takes the plural. The s goes at the end of the whole phrase, so a noun with an adjective
// before it works as well.
TEST(CountedTest, TheNounIsPluralExceptForOne) {
  EXPECT_EQ(toolcommon::Counted(0, "byte"), "0 bytes");
  EXPECT_EQ(toolcommon::Counted(1, "line"), "1 line");
  EXPECT_EQ(toolcommon::Counted(2, "whole record"), "2 whole records");
}

}  // namespace
