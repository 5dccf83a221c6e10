// How the converter takes each line of a transfer log, and what a sysop can mend: lines
// are read and parsed by the converter's own code (LineReader, TakeLogLine) and explained
// here; nothing of the converter's rules is repeated.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "converter/log_parser.h"
#include "runtime/short_string.h"

namespace dszcheck {

// The converter's arguments 2 to 5 as given; an absent one is empty.
struct CheckArguments {
  std::string upCode;
  std::string downCode;
  std::string maxCps;
  std::string replacementCps;
};

// What becomes of a line, named from the board's side as the report and pcetrans name it: a
// file the board received (the caller uploaded it, the up letter) is a download, one it sent
// an upload; a line of neither letter a failed transfer; a line without an entry dropped.
enum class LineKind { Download, Upload, Error, Dropped };

// "download", "upload", "error" or "dropped".
const char* KindWord(LineKind kind);

// Which of the converter's letters the line's first character is: argument 2 (up) or
// argument 3 (down), the caller's view of the transfer; none for any other character.
enum class LetterPosition { None, Up, Down };

// "up", "down" or "" (none).
const char* LetterWord(LetterPosition letter);

struct CheckedLine {
  size_t number = 0;  // 1 for the log's first line
  LineKind kind = LineKind::Dropped;
  LetterPosition letter = LetterPosition::None;  // also for a dropped line
  std::string code;                              // the line's first character, "" for an empty line
  int32_t bytes = 0;
  int32_t rawCps = 0;      // the speed figure as read
  uint16_t cpsBefore = 0;  // with the ceiling, before the replacement
  uint16_t cps = 0;        // as recorded
  std::string name;        // texts as UTF-8
  std::string path;
  std::string reason;  // why the line is an error or is dropped; "" otherwise
};

// Checks the lines of one log in order, collecting warnings as it goes.
class LogChecker {
 public:
  explicit LogChecker(const CheckArguments& arguments);
  // The settings refer to the checker's own copies of the letters.
  LogChecker(const LogChecker&) = delete;
  LogChecker& operator=(const LogChecker&) = delete;

  // The next line as read (cut to 255 characters when `cut`).
  CheckedLine Check(const ShortStringBase& line, bool cut);
  // The log ended at a Ctrl-Z with `bytesAfter` bytes behind it.
  void EndMarkFound(uint64_t bytesAfter);

  // Everything to warn about, the arguments first, then line by line (lines of one kind
  // named up to a limit, the rest counted).
  std::vector<std::string> Warnings() const;

  size_t LineCount() const { return lines_; }
  size_t CountOf(LineKind kind) const { return kinds_[static_cast<int>(kind)]; }

 private:
  // Per-line warnings of one kind: the first ones in full, the rest counted.
  struct LineWarnings {
    std::vector<std::string> texts;
    size_t more = 0;
  };
  enum Topic { BytesNotPositive, LoneLineFeeds, Columns, LongLines, EndMark, kTopicCount };

  void Warn(Topic topic, size_t line, const std::string& text);
  void CheckLayout(const ShortStringBase& line, const LogLineTrace& trace, size_t number);
  std::vector<std::string> ArgumentWarnings() const;
  std::string LetterWarning() const;

  CheckArguments arguments_;
  String255 upCode_;
  String255 downCode_;
  String255 maxCps_;
  String255 replacementCps_;
  LineLoopSettings settings_;
  size_t lines_ = 0;
  size_t matched_ = 0;  // lines whose first character is the up or the down letter
  size_t kinds_[4] = {0, 0, 0, 0};
  std::map<uint8_t, size_t> codes_;  // first characters of the lines not blank, counted
  LineWarnings warnings_[kTopicCount];
};

}  // namespace dszcheck
