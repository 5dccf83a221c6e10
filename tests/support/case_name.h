// Names of parameterised tests, short and saying the case, so that a failing case can be
// read in the test log: a case's `name` field (CaseName), a name made from the case by a
// CaseTitle() function (CaseTitled, CaseText), or a number after a word (NumberedName).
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

// A case named by `CaseTitle(case)`, a function beside the case's type that says it in a
// few words (through CaseText where it takes the case's texts).
struct CaseTitled {
  template <class Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    return CaseTitle(info.param);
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

// GoogleTest's messages ("where GetParam() = ...") show a case by its name, the `name` field
// or CaseTitle(), once the namespace of the case's type says `using case_name::operator<<;`.
template <class Case, class = decltype(std::string(std::declval<const Case&>().name))>
std::ostream& operator<<(std::ostream& out, const Case& c) {
  return out << c.name;
}

template <class Case, class = decltype(CaseTitle(std::declval<const Case&>())), class = void>
std::ostream& operator<<(std::ostream& out, const Case& c) {
  return out << CaseTitle(c);
}

}  // namespace case_name
