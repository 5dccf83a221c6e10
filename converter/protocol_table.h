// The protocol name shown in the totals box, chosen by the up code.
#pragma once

#include <stdint.h>

#include "runtime/short_string.h"

constexpr uint8_t kProtocolNameLength = 24;

struct ProtocolTableRow {
  const char* UpCode;
  const char* Name;
};

constexpr ProtocolTableRow ProtocolTable[] = {
    {"a", "ASCII                   "}, {"b", "BI-MODEM                "},
    {"h", "HYDRACOM/HS-LINK        "}, {"k", "KERMIT                  "},
    {"s", "S-MODEM                 "}, {"S", "ZYRiON/OLD S&R PROTOCOL "},
    {"x", "X-MODEM                 "}, {"y", "Y-MODEM                 "},
    {"z", "GSZ/DSZ/SUPER ZMODEM/ETC"},
};
constexpr char kUnknownProtocol[] = "UNKNOWN PROTOCOL USED!  ";

// The 24-character name for argument 2, compared whole and with case.
const char* ProtocolName(const ShortStringBase& upCode);
