// A fresh simulated screen for each test: a local run without ANSI, the interpreter in its
// start state, every expansion pass on, an empty configuration record and a silent
// speaker; and helpers to feed text and read cells back.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "door/colour_codes.h"
#include "door/door_state.h"
#include "door/local_ansi.h"
#include "pc/console.h"
#include "pc/host/console/console.h"
#include "pc/host/devices/speaker.h"

constexpr int kColumns = kPcScreenColumns;
constexpr int kRows = kPcScreenRows;

class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PcHostConsoleReset();
    PcHostSpeakerLogClear();
    LocalAnsiReset();
    DoorState.AnsiEnabled = false;
    DoorState.LocalMode = true;
    DoorState.CarrierCheck = false;
    DoorState.QuietMode = false;
    DoorState.ExpandPipeCodes = true;
    DoorState.ExpandMacros = true;
    DoorState.ExpandAtCodes = true;
    std::memset(DoorState.Config.bytes, 0, sizeof DoorState.Config.bytes);
  }

  // Feeds `bytes` to the local screen in texts of at most 255 characters.
  static void Feed(const std::string& bytes) {
    for (size_t at = 0; at < bytes.size(); at += 255) {
      std::string part = bytes.substr(at, 255);
      WriteLocal(String255(part.data(), part.size()));
    }
  }

  static uint8_t Char(int column, int row) {
    return PcHostScreenChar(static_cast<uint8_t>(column), static_cast<uint8_t>(row));
  }
  static uint8_t Attr(int column, int row) {
    return PcHostScreenAttr(static_cast<uint8_t>(column), static_cast<uint8_t>(row));
  }
  // A row's 80 characters, trailing blanks kept (raw code page 437 bytes).
  static std::string FullRow(int row) {
    std::string text;
    for (int column = 1; column <= kColumns; ++column) text += static_cast<char>(Char(column, row));
    return text;
  }
  // The characters of a row, trailing blanks removed.
  static std::string Row(int row) {
    std::string text = FullRow(row);
    size_t end = text.find_last_not_of(' ');
    return end == std::string::npos ? "" : text.substr(0, end + 1);
  }
  static std::pair<int, int> Cursor() { return {PcConsoleColumn(), PcConsoleRow()}; }
  static void GoTo(int column, int row) {
    PcConsoleGoto(static_cast<uint8_t>(column), static_cast<uint8_t>(row));
  }
  // Every cell filled with `ch` in attribute 07h except the bottom right one, which cannot
  // be written without scrolling; the cursor ends at 1,1.
  static void FillScreen(char ch) {
    PcConsoleSetAttr(0x07);
    for (int row = 1; row <= kRows; ++row) {
      GoTo(1, row);
      int count = row < kRows ? kColumns : kColumns - 1;
      for (int i = 0; i < count; ++i) PcConsoleWrite(static_cast<uint8_t>(ch));
    }
    GoTo(1, 1);
  }
  // The board's colour texts 1 to 4 in the configuration record.
  static void SetBbsColours(const char* one, const char* two, const char* three, const char* four) {
    WriteBbsColour(Config::BbsColour1, String255(one));
    WriteBbsColour(Config::BbsColour2, String255(two));
    WriteBbsColour(Config::BbsColour3, String255(three));
    WriteBbsColour(Config::BbsColour4, String255(four));
  }
};

inline std::string Text(const ShortStringBase& text) {
  return std::string(text.Data(), text.Length());
}

// The ANSI colour digit of each PC colour number 0..7.
inline char AnsiDigit(int pcColour) {
  return "04261537"[pcColour];
}

const std::string kEsc = "\x1b";
