// A fresh simulated screen and interpreter for each test, and helpers to feed text and
// read cells back.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "door/door_state.h"
#include "door/local_ansi.h"
#include "pc/console.h"
#include "pc/host/host_console.h"
#include "pc/host/host_speaker.h"

class ScreenTest : public ::testing::Test {
 protected:
  void SetUp() override {
    PcHostConsoleReset();
    LocalAnsiReset();
    DoorState.AnsiEnabled = false;
    DoorState.LocalMode = true;
    DoorState.CarrierCheck = false;
    DoorState.QuietMode = false;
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
  // The characters of a row, trailing blanks removed (raw code page 437 bytes).
  static std::string Row(int row) {
    std::string text;
    for (int column = 1; column <= kPcScreenColumns; ++column)
      text += static_cast<char>(Char(column, row));
    size_t end = text.find_last_not_of(' ');
    return end == std::string::npos ? "" : text.substr(0, end + 1);
  }
  static std::pair<int, int> Cursor() { return {PcConsoleColumn(), PcConsoleRow()}; }
  // Every cell filled with `ch` except the bottom right one, which cannot be written
  // without scrolling; the cursor ends at 1,1.
  static void FillScreen(char ch) {
    for (int row = 1; row <= kPcScreenRows; ++row) {
      PcConsoleGoto(1, static_cast<uint8_t>(row));
      int count = row < kPcScreenRows ? kPcScreenColumns : kPcScreenColumns - 1;
      for (int i = 0; i < count; ++i) PcConsoleWrite(static_cast<uint8_t>(ch));
    }
    PcConsoleGoto(1, 1);
  }
};
