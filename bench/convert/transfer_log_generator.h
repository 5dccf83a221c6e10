// A transfer log as a protocol driver writes it: one CR LF line per file, with a mix of
// uploads, downloads, failures and aborted (zero-byte) transfers, line rates from 2400 to
// 115200 bps, sizes from one byte to tens of megabytes and a variety of paths and names.
// The same seed gives the same log.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct GeneratedLog {
  std::string text;
  size_t lines = 0;
  size_t upLines = 0;       // code h: the caller uploaded
  size_t downLines = 0;     // code H: the caller downloaded
  size_t errorLines = 0;    // codes E and L
  size_t droppedLines = 0;  // byte count 0: the converter writes no record for them
  size_t Records() const { return lines - droppedLines; }
};

// The up and down codes the log uses, as given to the converter.
constexpr char kLogUpCode[] = "h";
constexpr char kLogDownCode[] = "H";

GeneratedLog GenerateTransferLog(size_t lines, uint32_t seed);
