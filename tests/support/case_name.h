// Names of parameterised tests, short and saying the case, so that a failing case can be
// read in the test log: a case's `name` field (CaseName), one of its texts made into a
// name (NamedBy, CaseText), or a number after a word (NumberedName).
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <ostream>
#include <string>
#include <utility>

// `text` as a test name: letters and digits as they are, the characters that tell cases
// apart as words ("|" bar, "@" at, "-" dash, "/" slash, "\" bslash, ":" colon, "." dot,
// "?" query, "$" dollar, "+" plus, an escape esc, another control byte x and its hex),
// every other character a separator: pieces are joined by one "_", or by as many as
// there are separators between them. "empty" for an empty text.
inline std::string CaseText(const std::string& text) {
  static const std::pair<char, const char*> kWords[] = {
      {'|', "bar"},     {'@', "at"},    {'-', "dash"},  {'/', "slash"},
      {'\\', "bslash"}, {':', "colon"}, {'.', "dot"},   {'?', "query"},
      {'$', "dollar"},  {'+', "plus"},  {'\x1b', "esc"}};
  std::string name;
  size_t separators = 0;  // characters between the last piece and the next
  bool afterWord = false;
  auto join = [&](const std::string& piece, bool word) {
    if (!name.empty() && (separators > 0 || word || afterWord))
      name.append(separators > 1 ? separators : 1, '_');
    name += piece;
    separators = 0;
    afterWord = word;
  };
  for (char ch : text) {
    const unsigned char byte = static_cast<unsigned char>(ch);
    if (std::isalnum(byte)) {
      join(std::string(1, ch), false);
      continue;
    }
    std::string spelled;
    for (const auto& entry : kWords)
      if (entry.first == ch) spelled = entry.second;
    if (spelled.empty() && (byte < 0x20 || byte >= 0x7F)) {
      char hex[4];
      std::snprintf(hex, sizeof hex, "x%02X", byte);
      spelled = hex;
    }
    if (spelled.empty()) {
      ++separators;
    } else {
      join(spelled, true);
    }
  }
  return name.empty() ? "empty" : name;
}

// The case's `name` field, every character that a test name cannot hold turned into "_".
struct CaseName {
  template <class Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    std::string name = info.param.name;
    for (char& ch : name)
      if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return name;
  }
};

// A case named by one of its texts through CaseText: `NamedBy<&RenditionCase::bytes>()`.
template <auto Text>
struct NamedBy {
  template <class Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    return CaseText(info.param.*Text);
  }
};

// A case that is a number, named by a word and the number: "seed_7".
struct NumberedName {
  const char* word;
  template <class Number>
  std::string operator()(const ::testing::TestParamInfo<Number>& info) const {
    return std::string(word) + "_" + std::to_string(info.param);
  }
};

namespace case_name {

// GoogleTest's messages ("where GetParam() = ...") show a case with a `name` field by its
// name, once its namespace says `using case_name::operator<<;`.
template <class Case, class = decltype(std::string(std::declval<const Case&>().name))>
std::ostream& operator<<(std::ostream& out, const Case& c) {
  return out << c.name;
}

}  // namespace case_name
