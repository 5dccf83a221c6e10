// The name of a parameterised test taken from its case's `name` field, with every
// character that a test name cannot hold turned into "_".
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <string>

struct CaseName {
  template <class Case>
  std::string operator()(const ::testing::TestParamInfo<Case>& info) const {
    std::string name;
    for (const char* p = info.param.name; *p != '\0'; ++p)
      name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
  }
};
