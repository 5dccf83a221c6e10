// An OutputSink that records every printed piece, so a test can check both the text and
// how it was cut into Print and PrintLine calls.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "converter/screen_texts.h"
#include "runtime/short_string.h"

struct PrintedPiece {
  std::string text;
  bool lineEnd;
  bool operator==(const PrintedPiece& other) const {
    return text == other.text && lineEnd == other.lineEnd;
  }
  friend std::ostream& operator<<(std::ostream& out, const PrintedPiece& piece) {
    return out << (piece.lineEnd ? "PrintLine(\"" : "Print(\"") << piece.text << "\")";
  }
};

class RecordingSink {
 public:
  RecordingSink() { Pieces().clear(); }
  const OutputSink& sink() const { return kSink; }
  static std::vector<PrintedPiece>& Pieces() {
    static std::vector<PrintedPiece> pieces;
    return pieces;
  }
  // Everything printed, with "\n" for each line end.
  static std::string Text() {
    std::string text;
    for (const PrintedPiece& piece : Pieces()) text += piece.text + (piece.lineEnd ? "\n" : "");
    return text;
  }

 private:
  static std::string Plain(const ShortStringBase& text) {
    return std::string(text.Data(), text.Length());
  }
  static void Print(const ShortStringBase& text) { Pieces().push_back({Plain(text), false}); }
  static void PrintLine(const ShortStringBase& text) { Pieces().push_back({Plain(text), true}); }
  static void NewLine() { Pieces().push_back({"\r\n", false}); }
  static void PrintPieces(const ShortStringBase& text, const uint8_t* ends, uint8_t count,
                          bool lineEnd) {
    for (uint8_t i = 0, start = 0; i < count; start = ends[i++])
      Pieces().push_back(
          {std::string(text.Data() + start, ends[i] - start), lineEnd && i + 1 == count});
  }
  static constexpr OutputSink kSink{&Print, &PrintLine, &NewLine, &PrintPieces};
};
