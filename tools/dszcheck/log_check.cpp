#include "log_check.h"

#include <algorithm>
#include <iterator>

#include "cp437_utf8.h"
#include "runtime/number_reading.h"
#include "text_fields.h"

namespace dszcheck {
namespace {

using toolcommon::Counted;
using toolcommon::Cp437ToUtf8;

// Lines of one kind named in full before the rest are only counted.
constexpr size_t kNamedLines = 10;
// First characters named when no line matches either letter.
constexpr size_t kNamedCodes = 6;
// The longest line the converter keeps (its line buffer is a String255).
constexpr size_t kLineCapacity = 255;
// How the rate field ends: five characters of rate, then this.
const std::string kRateEnd = " bps ";

std::string Utf8(const std::string& cp437) {
  return Cp437ToUtf8(reinterpret_cast<const uint8_t*>(cp437.data()), cp437.size());
}

std::string Utf8(const ShortStringBase& cp437) {
  return Cp437ToUtf8(reinterpret_cast<const uint8_t*>(cp437.Data()), cp437.Length());
}

std::string Quoted(const std::string& cp437) {
  return "\"" + Utf8(cp437) + "\"";
}

String255 Cp437(const std::string& text) {
  String255 converted;
  converted.Assign(text.data(), text.size());
  return converted;
}

// What each of the converter's entry kinds is called here: the line's kind from the
// board's side and its letter position from the caller's.
constexpr struct {
  EntryKind entry;
  LineKind kind;
  LetterPosition letter;
} kEntryKinds[] = {
    {EntryKind::Up, LineKind::Download, LetterPosition::Up},
    {EntryKind::Down, LineKind::Upload, LetterPosition::Down},
    {EntryKind::Error, LineKind::Error, LetterPosition::None},
};

const auto& Named(EntryKind entry) {
  for (const auto& named : kEntryKinds)
    if (named.entry == entry) return named;
  return kEntryKinds[std::size(kEntryKinds) - 1];  // not reached: every kind is listed
}

bool IsDigit(char ch) {
  return ch >= '0' && ch <= '9';
}

bool AllBlank(const std::string& text) {
  return text.find_first_not_of(' ') == std::string::npos;
}

// The text from `start` to `end`, empty when the line ends before.
std::string Piece(const std::string& line, size_t start, size_t end) {
  return start < end && start < line.size() ? line.substr(start, end - start) : "";
}

// Five characters of rate (blanks, then digits; "115200" keeps all six), " bps", a blank.
bool RateFieldFits(const std::string& field) {
  if (field.size() < kRateFieldWidth) return false;
  if (field.compare(field.size() - kRateEnd.size(), kRateEnd.size(), kRateEnd) != 0) return false;
  const std::string rate = field.substr(0, field.size() - kRateEnd.size());
  const size_t digits = rate.find_first_not_of(' ');
  return digits != std::string::npos &&
         std::all_of(rate.begin() + static_cast<long>(digits), rate.end(), IsDigit);
}

// The converter skips as many characters as the speed's digits; they must be digits with
// a blank (or the line's end) behind them.
bool SpeedFits(const std::string& line, const LogLineTrace& trace) {
  const std::string digits = Piece(line, trace.SpeedStart, trace.SpeedEnd);
  return !digits.empty() && std::all_of(digits.begin(), digits.end(), IsDigit) &&
         (trace.SpeedEnd >= line.size() || line[trace.SpeedEnd] == ' ');
}

// The stretch after the speed ends inside a word: only a single stray character (the last
// digit of the figure before the file name) is dropped; a longer remainder becomes the
// file name.
std::string CutWord(const std::string& line, const LogLineTrace& trace) {
  const size_t end = trace.StretchEnd;
  if (end == 0 || end >= line.size() || line[end - 1] == ' ' || line[end] == ' ') return "";
  const size_t wordEnd = std::min(line.find(' ', end), line.size());
  if (wordEnd - end <= 1) return "";
  const size_t blank = line.rfind(' ', end - 1);
  const size_t wordStart = blank == std::string::npos ? 0 : blank + 1;
  return line.substr(wordStart, wordEnd - wordStart);
}

std::string DropReason(const std::string& line, const LogLineTrace& trace, int32_t bytes) {
  if (line.empty()) return "empty line";
  if (AllBlank(line)) return "blank line";
  const std::string figure = Piece(line, trace.BytesStart, trace.BytesEnd);
  switch (trace.Drop) {
    case LineDrop::NoByteEnd:
      return "no blank after the byte count: the line is too short";
    case LineDrop::BytesNotANumber:
      return "byte count " + Quoted(figure) + " is not a number";
    case LineDrop::BytesZero:
      return "byte count 0";
    case LineDrop::BytesNegative:
      return "byte count " + std::to_string(bytes) + " is negative";
    case LineDrop::None:
      break;
  }
  return "";
}

// A converter argument that must be a number, and `taken`, the setting the converter made
// of it: why that may not be what the sysop meant.
std::string NumberWarning(const char* what, const std::string& text, int16_t taken) {
  const String255 argument = Cp437(text);
  int32_t value = 0;
  if (!TryReadNumber(argument.Data(), argument.Length(), &value))
    return std::string(what) + " " + Quoted(text) + " is not a number: the converter reads it as 0";
  if (value != taken) {
    return std::string(what) + " " + std::to_string(value) +
           " is beyond -32768 to 32767: the converter takes its low 16 bits, " +
           std::to_string(taken);
  }
  return "";
}

// Line feeds inside a line: the lines they end in the log's own eyes, which the converter
// reads as one. A last LF ends a line of its own and starts none.
std::string LineFeedWarning(const std::string& text) {
  const size_t lineFeeds = static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
  if (lineFeeds == 0) return "";
  const std::string advice = "since only CR ends a line; save the log with CR LF line ends";
  const size_t lines = lineFeeds + (text.back() == '\n' ? 0 : 1);
  if (lines == 1)
    return "ends in an LF without CR: the converter reads the LF as part of the line, " + advice;
  return Counted(lineFeeds, "LF") + " without CR: " + std::to_string(lines) +
         " log lines are read as one, " + advice;
}

std::string CodeText(uint8_t code) {
  return code == ' ' ? "a blank" : Utf8(std::string(1, static_cast<char>(code)));
}

}  // namespace

const char* KindWord(LineKind kind) {
  switch (kind) {
    case LineKind::Download:
      return "download";
    case LineKind::Upload:
      return "upload";
    case LineKind::Error:
      return "error";
    case LineKind::Dropped:
      break;
  }
  return "dropped";
}

const char* LetterWord(LetterPosition letter) {
  switch (letter) {
    case LetterPosition::Up:
      return "up";
    case LetterPosition::Down:
      return "down";
    case LetterPosition::None:
      break;
  }
  return "";
}

LogChecker::LogChecker(const CheckArguments& arguments)
    : arguments_(arguments),
      upCode_(Cp437(arguments.upCode)),
      downCode_(Cp437(arguments.downCode)),
      maxCps_(Cp437(arguments.maxCps)),
      replacementCps_(Cp437(arguments.replacementCps)),
      settings_{upCode_, downCode_, ReadSpeedSettings(maxCps_, replacementCps_)} {}

void LogChecker::Warn(Topic topic, size_t line, const std::string& text) {
  LineWarnings& warnings = warnings_[topic];
  if (warnings.texts.size() < kNamedLines)
    warnings.texts.push_back("line " + std::to_string(line) + ": " + text);
  else
    ++warnings.more;
}

CheckedLine LogChecker::Check(const ShortStringBase& line, bool cut) {
  CheckedLine checked;
  checked.number = ++lines_;
  const std::string text(line.Data(), line.Length());
  LogEntry entry;
  LogLineTrace trace;
  const bool kept = TakeLogLine(line, settings_, entry, trace);
  if (!text.empty()) checked.code = Utf8(text.substr(0, 1));
  if (!AllBlank(text)) ++codes_[static_cast<uint8_t>(text[0])];
  if (entry.Kind != EntryKind::Error) ++matched_;
  checked.letter = !text.empty() ? Named(entry.Kind).letter : LetterPosition::None;
  checked.bytes = entry.Bytes;
  if (kept) {
    checked.kind = Named(entry.Kind).kind;
    checked.rawCps = entry.RawCps;
    checked.cpsBefore = trace.ParsedCps;
    checked.cps = entry.Cps;
    checked.name = Utf8(entry.FileName);
    checked.path = Utf8(entry.FilePath);
    if (checked.kind == LineKind::Error) {
      checked.reason = "first character " + checked.code + " is neither the up letter " +
                       Utf8(arguments_.upCode) + " nor the down letter " +
                       Utf8(arguments_.downCode);
    }
    CheckLayout(line, trace, checked.number);
  } else {
    checked.kind = LineKind::Dropped;
    checked.reason = DropReason(text, trace, entry.Bytes);
    if (!AllBlank(text)) {
      Warn(BytesNotPositive, checked.number,
           checked.reason + ": dropped, no record and not in the totals");
    }
  }
  const std::string lineFeeds = LineFeedWarning(text);
  if (!lineFeeds.empty()) Warn(LoneLineFeeds, checked.number, lineFeeds);
  if (cut) {
    Warn(LongLines, checked.number,
         "longer than " + std::to_string(kLineCapacity) +
             " characters: the converter reads the first " + std::to_string(kLineCapacity) +
             " only");
  }
  ++kinds_[static_cast<int>(checked.kind)];
  return checked;
}

void LogChecker::CheckLayout(const ShortStringBase& line, const LogLineTrace& trace,
                             size_t number) {
  const std::string text(line.Data(), line.Length());
  const std::string field = Piece(text, static_cast<size_t>(trace.BytesEnd) + 1, trace.RateEnd);
  const char* misaligned = "columns do not line up: ";
  if (!RateFieldFits(field)) {
    Warn(Columns, number,
         misaligned + std::string("the rate field (") + std::to_string(kRateFieldWidth) +
             " characters after the byte count: 5 of rate, " + "\" bps\", a blank) is " +
             Quoted(field) + ", so the speed and the file name come out wrong");
    return;
  }
  if (!SpeedFits(text, trace)) {
    Warn(Columns, number,
         misaligned + std::string("the speed is read as ") + std::to_string(trace.ParsedCps) +
             " from " + Quoted(Piece(text, trace.SpeedStart, trace.SpeedStart + 12u)) +
             ", so the file name comes out wrong");
    return;
  }
  const std::string word = CutWord(text, trace);
  if (!word.empty()) {
    Warn(Columns, number,
         misaligned + std::string("the ") + std::to_string(kSkippedAfterSpeed) +
             " characters after the speed end inside " + Quoted(word) +
             ", so the file name is read from the middle of it");
    return;
  }
  if (trace.FileSpecStart >= trace.FileSpecEnd) {
    Warn(Columns, number, "no file name where the converter reads it: the line ends too soon");
  }
}

void LogChecker::EndMarkFound(uint64_t bytesAfter) {
  if (bytesAfter == 0) return;
  const std::string ignored =
      "the converter ignores the " + Counted(static_cast<size_t>(bytesAfter), "byte") + " after it";
  if (lines_ == 0) {
    warnings_[EndMark].texts.push_back("the log begins with a Ctrl-Z (end-of-file mark): " +
                                       ignored);
    return;
  }
  Warn(EndMark, lines_, "a Ctrl-Z (end-of-file mark) ends the log here: " + ignored);
}

std::string LogChecker::LetterWarning() const {
  if (matched_ > 0 || codes_.empty()) return "";
  std::vector<std::pair<size_t, uint8_t>> byCount;
  for (const auto& code : codes_) byCount.push_back({code.second, code.first});
  std::stable_sort(byCount.begin(), byCount.end(),
                   [](const auto& a, const auto& b) { return a.first > b.first; });
  std::string used;
  for (size_t i = 0; i < byCount.size() && i < kNamedCodes; ++i) {
    if (i > 0) used += ", ";
    used += CodeText(byCount[i].second) + " (" + Counted(byCount[i].first, "line") + ")";
  }
  if (byCount.size() > kNamedCodes)
    used += " and " + Counted(byCount.size() - kNamedCodes, "other character");
  return "no line starts with the up letter " + Utf8(arguments_.upCode) + " or the down letter " +
         Utf8(arguments_.downCode) +
         ", so no file counts as a download or an upload: the letters are probably wrong "
         "(case matters); the log's lines start with " +
         used;
}

std::vector<std::string> LogChecker::ArgumentWarnings() const {
  std::vector<std::string> warnings;
  const struct {
    const char* what;
    const std::string& code;
  } letters[] = {{"up", arguments_.upCode}, {"down", arguments_.downCode}};
  for (const auto& letter : letters) {
    if (letter.code.size() != 1) {
      warnings.push_back(std::string("the ") + letter.what + " letter " + Quoted(letter.code) +
                         " is not one character: no line can match it");
    }
  }
  if (arguments_.upCode.size() == 1 && arguments_.upCode == arguments_.downCode) {
    warnings.push_back("the up and the down letter are both " + Utf8(arguments_.upCode) +
                       ": the converter takes every such line as the down letter's, an upload");
  }
  const bool maxGiven = !arguments_.maxCps.empty();
  const bool replacementGiven = !arguments_.replacementCps.empty();
  if (maxGiven != replacementGiven) {
    warnings.push_back(std::string(maxGiven ? "max cps is given without a replacement"
                                            : "a replacement is given without max cps") +
                       ": the converter replaces no speed (give both)");
  }
  if (!settings_.Speed.Active) return warnings;
  const SpeedSettings& speed = settings_.Speed;
  for (const std::string& warning :
       {NumberWarning("max cps", arguments_.maxCps, speed.MaxCps),
        NumberWarning("the replacement", arguments_.replacementCps, speed.ReplacementCps)})
    if (!warning.empty()) warnings.push_back(warning);
  if (speed.ReplacementCps > speed.MaxCps) {
    warnings.push_back("the replacement " + std::to_string(speed.ReplacementCps) +
                       " is above max cps " + std::to_string(speed.MaxCps) +
                       ": the converter replaces no speed");
  } else if (speed.ReplacementCps < 0) {
    warnings.push_back("the replacement " + std::to_string(speed.ReplacementCps) +
                       " is negative: speeds above max cps are recorded as " +
                       std::to_string(static_cast<uint16_t>(speed.ReplacementCps)));
  }
  return warnings;
}

std::vector<std::string> LogChecker::Warnings() const {
  std::vector<std::string> warnings = ArgumentWarnings();
  const std::string letters = LetterWarning();
  if (!letters.empty()) warnings.push_back(letters);
  const char* const moreOf[kTopicCount] = {
      "with a byte count of 0 or less, or none", "with line feeds without a carriage return",
      "whose columns do not line up", "longer than 255 characters", "after a Ctrl-Z"};
  for (int topic = 0; topic < kTopicCount; ++topic) {
    const LineWarnings& topicWarnings = warnings_[topic];
    warnings.insert(warnings.end(), topicWarnings.texts.begin(), topicWarnings.texts.end());
    if (topicWarnings.more > 0)
      warnings.push_back("... and " + Counted(topicWarnings.more, "more line") + " " +
                         moreOf[topic]);
  }
  return warnings;
}

}  // namespace dszcheck
