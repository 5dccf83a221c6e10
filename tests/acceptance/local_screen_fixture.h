// The door's output on a fresh simulated screen: a local run without ANSI, the
// interpreter in its start state, an empty configuration record and a silent speaker.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>

#include "door/bbs_colour.h"
#include "door/door_state.h"
#include "door/local_ansi.h"
#include "pc/console.h"
#include "pc/host/host_console.h"
#include "pc/host/host_speaker.h"
#include "tests/door_output/screen_fixture.h"

namespace acceptance {

constexpr int kColumns = 80;
constexpr int kRows = 25;

// The door output tests' screen fixture, with the speaker silenced and every expansion
// pass on.
class LocalScreen : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    PcHostSpeakerLogClear();
    DoorState.ExpandPipeCodes = true;
    DoorState.ExpandMacros = true;
    DoorState.ExpandAtCodes = true;
  }

  // `bytes` through WriteLocal, in texts of at most 255 characters.
  static void Show(const std::string& bytes) { Feed(bytes); }

  // A row's 80 characters, trailing blanks kept.
  static std::string FullRow(int row) {
    std::string text;
    for (int column = 1; column <= kColumns; ++column) text += static_cast<char>(Char(column, row));
    return text;
  }
  static void GoTo(int column, int row) {
    PcConsoleGoto(static_cast<uint8_t>(column), static_cast<uint8_t>(row));
  }
  // Every cell but the bottom right one (which cannot be written without scrolling)
  // holds `ch` in attribute 07h; the cursor ends at 1,1.
  static void Fill(char ch) {
    PcConsoleSetAttr(0x07);
    for (int row = 1; row <= kRows; ++row) {
      GoTo(1, row);
      int count = row < kRows ? kColumns : kColumns - 1;
      for (int i = 0; i < count; ++i) PcConsoleWrite(static_cast<uint8_t>(ch));
    }
    GoTo(1, 1);
  }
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

}  // namespace acceptance
