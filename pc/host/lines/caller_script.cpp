// The caller script parser: a pure function over the text, so that any bytes give either
// events or a message naming the line.
#include "pc/host/lines/caller_script.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "pc/host/machine/number_reader.h"

namespace {

constexpr uint64_t kMaxNanos = UINT64_MAX / 2;
// A byte is one or two hex digits.
constexpr size_t kByteDigits = 2;

struct TimeUnit {
  const char* name;
  uint64_t nanos;
  int fractionDigits;  // digits after the point that still give whole nanoseconds
};

constexpr TimeUnit kTimeUnits[] = {
    {"s", 1000000000ULL, 9}, {"ms", 1000000ULL, 6}, {"us", 1000ULL, 3}, {"ns", 1ULL, 0}};

struct ModemEventName {
  const char* name;
  CallerEventKind kind;
};

constexpr ModemEventName kModemEvents[] = {{"dcd", CallerEventKind::Dcd},
                                           {"dsr", CallerEventKind::Dsr},
                                           {"cts", CallerEventKind::Cts},
                                           {"ri", CallerEventKind::Ri}};

// A word of the line: a run of bytes without blanks.
struct Word {
  const char* text;
  size_t size;
  bool Is(const char* name) const {
    return size == std::strlen(name) && std::memcmp(text, name, size) == 0;
  }
};

// The word as a message shows it: printable ASCII as it is, other bytes as \xHH.
std::string Quoted(const Word& word) {
  std::string out = "\"";
  for (size_t i = 0; i < word.size; ++i) {
    const unsigned char c = static_cast<unsigned char>(word.text[i]);
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
      out += static_cast<char>(c);
    } else {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02X", c);
      out += escaped;
    }
  }
  return out + "\"";
}

bool IsBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r';
}

std::vector<Word> SplitWords(const char* text, size_t size) {
  std::vector<Word> words;
  size_t i = 0;
  while (i < size) {
    while (i < size && IsBlank(text[i])) ++i;
    const size_t start = i;
    while (i < size && !IsBlank(text[i])) ++i;
    if (i > start) words.push_back(Word{text + start, i - start});
  }
  return words;
}

int DigitValue(char c) {
  return c >= '0' && c <= '9' ? c - '0' : -1;
}

// Decimal digits [. digits] and a unit; false for anything else, a fraction finer than a
// nanosecond or a time past the clock's range.
bool ParseTime(const Word& word, uint64_t* nanos) {
  size_t i = 0;
  uint64_t whole = 0;
  while (i < word.size && DigitValue(word.text[i]) >= 0) {
    if (whole > kMaxNanos / 10) return false;
    whole = whole * 10 + static_cast<uint64_t>(DigitValue(word.text[i]));
    ++i;
  }
  if (i == 0) return false;
  const char* fraction = nullptr;
  size_t fractionSize = 0;
  if (i < word.size && word.text[i] == '.') {
    fraction = word.text + ++i;
    while (i < word.size && DigitValue(word.text[i]) >= 0) ++i;
    fractionSize = static_cast<size_t>(word.text + i - fraction);
    if (fractionSize == 0) return false;
  }
  const Word unit{word.text + i, word.size - i};
  for (const TimeUnit& candidate : kTimeUnits) {
    if (!unit.Is(candidate.name)) continue;
    if (fractionSize > static_cast<size_t>(candidate.fractionDigits)) return false;
    if (whole > kMaxNanos / candidate.nanos) return false;
    uint64_t total = whole * candidate.nanos;
    uint64_t scale = candidate.nanos;
    for (size_t d = 0; d < fractionSize; ++d) {
      scale /= 10;
      total += static_cast<uint64_t>(DigitValue(fraction[d])) * scale;
    }
    if (total > kMaxNanos) return false;  // the fraction can carry a whole past the range
    *nanos = total;
    return true;
  }
  return false;
}

// A byte in one or two hex digits.
bool ParseHexByte(const char* text, size_t size, uint8_t* byte) {
  uint32_t value = 0;
  if (!HostReadHex(std::string_view(text, size), kByteDigits, &value)) return false;
  *byte = static_cast<uint8_t>(value);
  return true;
}

// <hex> or <count>x<hex>, count 1 to 4294967295.
bool ParseByteRun(const Word& word, CallerByteRun* run) {
  const char* x = static_cast<const char*>(std::memchr(word.text, 'x', word.size));
  if (x == nullptr) {
    run->count = 1;
    return ParseHexByte(word.text, word.size, &run->byte);
  }
  const size_t digits = static_cast<size_t>(x - word.text);
  if (digits == 0) return false;
  uint64_t count = 0;
  for (size_t i = 0; i < digits; ++i) {
    const int digit = DigitValue(word.text[i]);
    if (digit < 0) return false;
    count = count * 10 + static_cast<uint64_t>(digit);
    if (count > UINT32_MAX) return false;
  }
  if (count == 0) return false;
  run->count = static_cast<uint32_t>(count);
  return ParseHexByte(x + 1, word.size - digits - 1, &run->byte);
}

// One line's words after the time; false with `what` for a bad event.
bool ParseEvent(const std::vector<Word>& words, CallerScriptEvent* event, std::string* what) {
  const Word& name = words[1];
  if (name.Is("send")) {
    event->kind = CallerEventKind::Send;
    if (words.size() < 3) {
      *what = "send needs at least one byte";
      return false;
    }
    for (size_t i = 2; i < words.size(); ++i) {
      CallerByteRun run;
      if (!ParseByteRun(words[i], &run)) {
        *what = "bad byte " + Quoted(words[i]) + " (hex 00 to FF, or <count>x<hex>)";
        return false;
      }
      event->bytes.push_back(run);
    }
    return true;
  }
  for (const ModemEventName& modem : kModemEvents) {
    if (!name.Is(modem.name)) continue;
    event->kind = modem.kind;
    if (words.size() != 3 || !(words[2].Is("0") || words[2].Is("1"))) {
      *what = std::string(modem.name) + " needs one level, 0 or 1";
      return false;
    }
    event->level = words[2].Is("1");
    return true;
  }
  *what = "unknown event " + Quoted(name) + " (dcd, dsr, cts, ri or send)";
  return false;
}

}  // namespace

bool ParseCallerScript(const char* text, size_t size, std::vector<CallerScriptEvent>* events,
                       std::string* error) {
  uint64_t lastNanos = 0;
  size_t lineStart = 0;
  for (unsigned long lineNumber = 1; lineStart < size; ++lineNumber) {
    const char* end =
        static_cast<const char*>(std::memchr(text + lineStart, '\n', size - lineStart));
    const size_t lineEnd = end != nullptr ? static_cast<size_t>(end - text) : size;
    const std::vector<Word> words = SplitWords(text + lineStart, lineEnd - lineStart);
    lineStart = lineEnd + 1;
    if (words.empty() || words[0].text[0] == '#') continue;

    std::string what;
    CallerScriptEvent event;
    if (!ParseTime(words[0], &event.nanos)) {
      what = "bad time " + Quoted(words[0]) + " (a number and s, ms, us or ns: 1.5s)";
    } else if (event.nanos < lastNanos) {
      what = "time " + Quoted(words[0]) + " is before the line above";
    } else if (words.size() < 2) {
      what = "no event after the time";
    } else {
      ParseEvent(words, &event, &what);
    }
    if (!what.empty()) {
      *error = "line " + std::to_string(lineNumber) + ": " + what;
      return false;
    }
    lastNanos = event.nanos;
    events->push_back(std::move(event));
  }
  return true;
}
