// Builds 102-byte transfer records byte by byte at the offsets the host reads, so that a
// wrong offset in the reader cannot hide behind the same constant.
#pragma once

#include <cstdint>
#include <string>

struct TransferRecordBuilder {
  uint8_t upFlag = 1;
  uint8_t errorFlag = 0;
  std::string path = "C:\\UPLOAD\\FILE.ZIP";
  std::string name = "FILE.ZIP";
  int pathLength = -1;  // -1: the length of `path`
  int nameLength = -1;  // -1: the length of `name`
  uint16_t cps = 1678;
  int32_t bytes = 5000;

  std::string Bytes() const {
    std::string record(102, '\0');
    record[0] = static_cast<char>(upFlag);
    record[1] = static_cast<char>(pathLength < 0 ? path.size() : pathLength);
    record.replace(2, path.size() < 80 ? path.size() : 80, path.substr(0, 80));
    record[82] = static_cast<char>(nameLength < 0 ? name.size() : nameLength);
    record.replace(83, name.size() < 12 ? name.size() : 12, name.substr(0, 12));
    record[95] = static_cast<char>(cps & 0xFF);
    record[96] = static_cast<char>(cps >> 8);
    uint32_t b = static_cast<uint32_t>(bytes);
    for (int i = 0; i < 4; ++i) record[97 + i] = static_cast<char>(b >> (8 * i));
    record[101] = static_cast<char>(errorFlag);
    return record;
  }
};
