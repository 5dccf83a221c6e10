#include "transfer_log_generator.h"

#include <cstdio>

namespace {

// xorshift32: small, fast and the same everywhere.
class Random {
 public:
  explicit Random(uint32_t seed) : state_(seed != 0 ? seed : 0x9E3779B9u) {}
  uint32_t Next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return state_;
  }
  uint32_t Below(uint32_t bound) { return Next() % bound; }
  template <typename T, size_t N>
  const T& Pick(const T (&table)[N]) {
    return table[Below(N)];
  }

 private:
  uint32_t state_;
};

constexpr unsigned kRates[] = {2400, 9600, 14400, 16800, 19200, 21600, 28800, 38400, 57600, 115200};
constexpr const char* kDirectories[] = {"C:\\UPLOAD\\",
                                        "D:\\FILES\\GAMES\\",
                                        "E:/PUB/DOCS/",
                                        "C:\\BBS\\FILES\\UTIL\\",
                                        "",
                                        "F:\\CDROM\\SIMTEL\\MSDOS\\ARCHIVERS\\",
                                        "C:\\DL/",
                                        "D:\\NEW\\",
                                        "C:\\BBS\\NODE1\\TEMP\\"};
constexpr const char* kStems[] = {"FILE", "GAME",  "NEWS",         "UTIL", "DOC",
                                  "pkz",  "Patch", "LONGFILENAME", "X"};
constexpr const char* kExtensions[] = {".ZIP", ".ARJ", ".LZH", ".TXT", ".EXE", ".GIF", ".zip", ""};
constexpr unsigned kBlocks[] = {128, 1024, 1024, 1024, 2048, 8192};

long FileSize(Random& random) {
  static constexpr long kLimits[] = {10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000};
  return 1 + static_cast<long>(random.Below(static_cast<uint32_t>(random.Pick(kLimits))));
}

// Characters per second: 60 to 98 percent of what the line rate carries.
unsigned Speed(Random& random, unsigned rate) {
  unsigned top = rate / 10;
  return top * (60 + random.Below(39)) / 100;
}

}  // namespace

GeneratedLog GenerateTransferLog(size_t lines, uint32_t seed) {
  GeneratedLog log;
  log.lines = lines;
  log.text.reserve(lines * 96);
  Random random(seed);
  char line[256];
  for (size_t n = 0; n < lines; ++n) {
    uint32_t kind = random.Below(100);
    char code;
    long bytes = FileSize(random);
    if (kind < 46) {
      code = kLogUpCode[0];
      ++log.upLines;
    } else if (kind < 92) {
      code = kLogDownCode[0];
      ++log.downLines;
    } else if (kind < 99) {
      code = kind < 97 ? 'E' : 'L';
      ++log.errorLines;
    } else {
      code = random.Below(2) == 0 ? kLogUpCode[0] : kLogDownCode[0];
      bytes = 0;
      ++log.droppedLines;
    }
    unsigned rate = random.Pick(kRates);
    unsigned cps = code == 'L' ? 0 : Speed(random, rate);
    unsigned errors = random.Below(10) == 0 ? random.Below(30) : 0;
    int length = std::snprintf(
        line, sizeof line, "%c %5ld %5u bps %4u cps %3u errors %5u %4u %s%s%04u%s %d\r\n", code,
        bytes, rate, cps, errors, 0u, random.Pick(kBlocks), random.Pick(kDirectories),
        random.Pick(kStems), static_cast<unsigned>(n % 10000), random.Pick(kExtensions),
        random.Below(4) == 0 ? static_cast<int>(random.Below(90000)) : -1);
    log.text.append(line, static_cast<size_t>(length));
  }
  return log;
}
