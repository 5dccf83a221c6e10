// The minimal floor for the converter benchmark: a plain Linux program that does the
// converter's file work and nothing else. It reads the whole transfer log ($DSZLOG) with
// one read, takes each line apart as the converter does, writes one 102-byte record per
// entry with one write each to $PCEXPRESS/PCETRANS.<node>, closes, deletes the log and
// exits. No simulated PC, no screen. The benchmark checks that its record file is byte for
// byte the converter's, so both have done the same work.
//
// Usage, as the converter: bench_minimal_floor <node> <up> <down> <max cps> <replacement>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

constexpr size_t kRecordSize = 102;
constexpr size_t kLineLimit = 255;
constexpr size_t kPathCapacity = 80;
constexpr size_t kNameCapacity = 12;
constexpr size_t kSpeedDigits = 6;
constexpr size_t kRateField = 10;
constexpr size_t kAfterSpeed = 25;
constexpr int32_t kCpsCeiling = 49500;
constexpr char kCarriageReturn = 13;
constexpr char kLineFeed = 10;
constexpr char kEndOfFile = 26;
constexpr char kLongRate[] = "115200 bps";

// Record layout: offsets of the fields.
constexpr size_t kUpFlag = 0, kPathLength = 1, kNameLength = 82, kCps = 95, kBytes = 97,
                 kErrorFlag = 101;

// A number as the converter reads one: blanks, an optional sign, an optional "$" for
// hexadecimal, then digits to the end; anything else, or a value outside the signed
// 32-bit range, gives 0.
int32_t ReadNumber(const char* chars, size_t length) {
  size_t i = 0;
  while (i < length && chars[i] == ' ') ++i;
  bool negative = false;
  if (i < length && (chars[i] == '+' || chars[i] == '-')) negative = chars[i++] == '-';
  unsigned base = 10;
  if (i < length && chars[i] == '$') {
    base = 16;
    ++i;
  }
  if (i == length) return 0;
  const uint64_t limit = negative ? 2147483648u : 2147483647u;
  uint64_t value = 0;
  for (; i < length; ++i) {
    const char ch = chars[i];
    unsigned digit;
    if (ch >= '0' && ch <= '9') {
      digit = static_cast<unsigned>(ch - '0');
    } else if (base == 16 && ch >= 'A' && ch <= 'F') {
      digit = static_cast<unsigned>(ch - 'A' + 10);
    } else if (base == 16 && ch >= 'a' && ch <= 'f') {
      digit = static_cast<unsigned>(ch - 'a' + 10);
    } else {
      return 0;
    }
    value = value * base + digit;
    if (value > limit) return 0;
  }
  return negative ? static_cast<int32_t>(-static_cast<int64_t>(value))
                  : static_cast<int32_t>(value);
}

int32_t ReadNumber(const char* text) {
  return ReadNumber(text, std::strlen(text));
}

// Characters of the number's decimal text, its sign included.
size_t DecimalLength(int32_t value) {
  size_t length = value < 0 ? 2 : 1;
  for (int64_t rest = value < 0 ? -static_cast<int64_t>(value) : value; rest >= 10; rest /= 10)
    ++length;
  return length;
}

// The working text: characters [at, end) of a line.
struct Rest {
  const char* at;
  const char* end;
  size_t Length() const { return static_cast<size_t>(end - at); }
  void Drop(size_t count) { at += count < Length() ? count : Length(); }
  void DropBlanks() {
    while (at < end && *at == ' ') ++at;
  }
  const char* Blank() const { return static_cast<const char*>(std::memchr(at, ' ', Length())); }
};

struct Settings {
  int up, down;  // -1 for a code that is not one character: it matches nothing
  bool replace;
  int16_t maxCps, replacementCps;
};

void PutLE(uint8_t* at, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

// Builds the record of one line into `record`; false for a dropped line.
bool BuildRecord(const char* line, size_t length, const Settings& settings, uint8_t* record) {
  char shortened[kLineLimit];
  const char* found =
      static_cast<const char*>(memmem(line, length, kLongRate, sizeof kLongRate - 1));
  if (found != nullptr) {
    const size_t before = static_cast<size_t>(found - line);
    std::memcpy(shortened, line, before);
    std::memcpy(shortened + before, found + 1, length - before - 1);
    line = shortened;
    --length;
  }
  Rest w{line, line + length};
  const int code = length > 0 ? static_cast<unsigned char>(line[0]) : -2;
  const bool down = code == settings.down;
  const bool up = !down && code == settings.up;
  w.Drop(2);
  w.DropBlanks();
  const char* blank = w.Blank();
  if (blank == nullptr) return false;
  const int32_t bytes = ReadNumber(w.at, static_cast<size_t>(blank - w.at));
  if (bytes <= 0) return false;
  w.at = blank + 1;
  w.Drop(kRateField);
  w.DropBlanks();
  int32_t rawCps = 0;
  for (size_t count = kSpeedDigits; count > 0 && rawCps == 0; --count)
    rawCps = ReadNumber(w.at, count < w.Length() ? count : w.Length());
  uint16_t cps = rawCps > kCpsCeiling ? kCpsCeiling : static_cast<uint16_t>(rawCps);
  if (settings.replace && cps > settings.maxCps && settings.replacementCps <= settings.maxCps)
    cps = static_cast<uint16_t>(settings.replacementCps);
  w.Drop(DecimalLength(rawCps) + kAfterSpeed);
  w.DropBlanks();
  while (w.Length() >= 2 && w.at[1] == ' ') w.Drop(1);
  w.DropBlanks();
  if (const char* end = w.Blank()) w.end = end;
  const size_t pathLength = w.Length() < kPathCapacity ? w.Length() : kPathCapacity;
  const char* name = w.at;
  for (const char* c = w.at; c < w.end; ++c)
    if (*c == '\\' || *c == '/') name = c + 1;
  size_t nameLength = static_cast<size_t>(w.end - name);
  if (nameLength > kNameCapacity) nameLength = kNameCapacity;

  std::memset(record, 0, kRecordSize);
  record[kUpFlag] = down ? 0 : 1;
  record[kPathLength] = static_cast<uint8_t>(pathLength);
  std::memcpy(record + kPathLength + 1, w.at, pathLength);
  record[kNameLength] = static_cast<uint8_t>(nameLength);
  std::memcpy(record + kNameLength + 1, name, nameLength);
  PutLE(record + kCps, cps, 2);
  PutLE(record + kBytes, static_cast<uint32_t>(bytes), 4);
  record[kErrorFlag] = up || down ? 0 : 1;
  return true;
}

// The whole file in one read, into memory that nothing fills first.
bool ReadWhole(const char* path, std::unique_ptr<char[]>* text, size_t* size) {
  const int fd = open(path, O_RDONLY);
  struct stat info;
  if (fd < 0 || fstat(fd, &info) != 0) return false;
  *size = static_cast<size_t>(info.st_size);
  text->reset(new char[*size + 1]);
  const ssize_t got = read(fd, text->get(), *size);
  close(fd);
  return got == static_cast<ssize_t>(*size);
}

int Code(const char* argument) {
  return std::strlen(argument) == 1 ? static_cast<unsigned char>(argument[0]) : -1;
}

}  // namespace

int main(int argc, char** argv) {
  const char* logPath = std::getenv("DSZLOG");
  const char* directory = std::getenv("PCEXPRESS");
  if (argc < 4 || logPath == nullptr) return 254;
  Settings settings{Code(argv[2]), Code(argv[3]), argc > 5 && *argv[4] && *argv[5],
                    static_cast<int16_t>(argc > 5 ? ReadNumber(argv[4]) : 0),
                    static_cast<int16_t>(argc > 5 ? ReadNumber(argv[5]) : 0)};
  std::unique_ptr<char[]> log;
  size_t logSize = 0;
  if (!ReadWhole(logPath, &log, &logSize)) return 253;
  std::string recordPath = directory != nullptr && *directory ? directory : ".";
  recordPath += std::string("/PCETRANS.") + argv[1];
  const int out = open(recordPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (out < 0) return 252;

  // Lines end at CR (an LF right after it belongs to the line end); Ctrl-Z ends the log;
  // of a longer line the first 255 characters count.
  const char* at = log.get();
  const char* end = at + logSize;
  if (const void* stop = std::memchr(at, kEndOfFile, logSize)) end = static_cast<const char*>(stop);
  uint8_t record[kRecordSize];
  while (at < end) {
    const void* cr = std::memchr(at, kCarriageReturn, static_cast<size_t>(end - at));
    const char* lineEnd = cr != nullptr ? static_cast<const char*>(cr) : end;
    const size_t length = static_cast<size_t>(lineEnd - at);
    if (BuildRecord(at, length < kLineLimit ? length : kLineLimit, settings, record) &&
        write(out, record, kRecordSize) != static_cast<ssize_t>(kRecordSize))
      return 1;
    at = lineEnd < end ? lineEnd + 1 : end;
    if (at < end && *at == kLineFeed) ++at;
  }
  if (close(out) != 0) return 1;
  unlink(logPath);
  return 0;
}
