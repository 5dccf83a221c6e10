#include "converter/screen_texts.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>

namespace {

TEST(ProtocolNameTest, ChoosesByTheWholeUpCodeWithCase) {
  const std::pair<const char*, const char*> cases[] = {
      {"a", "ASCII                   "}, {"b", "BI-MODEM                "},
      {"h", "HYDRACOM/HS-LINK        "}, {"k", "KERMIT                  "},
      {"s", "S-MODEM                 "}, {"S", "ZYRiON/OLD S&R PROTOCOL "},
      {"x", "X-MODEM                 "}, {"y", "Y-MODEM                 "},
      {"z", "GSZ/DSZ/SUPER ZMODEM/ETC"}, {"Z", "UNKNOWN PROTOCOL USED!  "},
      {"H", "UNKNOWN PROTOCOL USED!  "}, {"zz", "UNKNOWN PROTOCOL USED!  "},
      {"", "UNKNOWN PROTOCOL USED!  "},  {"z ", "UNKNOWN PROTOCOL USED!  "},
  };
  for (const auto& [code, name] : cases) {
    EXPECT_EQ(std::string(ProtocolName(String255(code))), name) << "code '" << code << "'";
  }
}

}  // namespace
