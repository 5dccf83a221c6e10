// The local ANSI interpreter: any bytes leave the cursor on the screen and the parser in
// a state it can be in, and feeding a text whole gives the same screen as feeding it one
// character at a time (the fast path for plain text agrees with the parser).
#include <cstring>

#include "door/door_state.h"
#include "door/local_ansi.h"
#include "fuzz_support.h"
#include "pc/console.h"
#include "pc/host/program_machine.h"

namespace {

constexpr int kColumns = 80;
constexpr int kRows = 25;

struct Screen {
  uint8_t chars[kRows][kColumns];
  uint8_t attrs[kRows][kColumns];
  uint8_t column, row, attr;
  bool bold, blink, reverse;
  uint8_t state;
};

void Take(Screen* screen) {
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      screen->chars[row][column] = PcHostScreenChar(column + 1, row + 1);
      screen->attrs[row][column] = PcHostScreenAttr(column + 1, row + 1);
    }
  }
  screen->column = PcConsoleColumn();
  screen->row = PcConsoleRow();
  screen->attr = PcConsoleAttr();
  screen->bold = LocalAnsiState.BoldOn;
  screen->blink = LocalAnsiState.BlinkOn;
  screen->reverse = LocalAnsiState.ReverseOn;
  screen->state = LocalAnsiState.ParserState;
}

void Start() {
  PcHostConsoleReset();
  LocalAnsiReset();
  PcHostSpeakerLogClear();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  DoorState.QuietMode = true;
  const char* chars = reinterpret_cast<const char*>(data);
  static Screen whole, single;

  Start();
  LocalAnsiText(chars, size);
  Take(&whole);
  FUZZ_CHECK(whole.column >= 1 && whole.column <= kColumns);
  FUZZ_CHECK(whole.row >= 1 && whole.row <= kRows);
  FUZZ_CHECK(LocalAnsiState.ParserState <= AnsiParser::InNumber);
  FUZZ_CHECK(LocalAnsiState.ParamCount >= 1 && LocalAnsiState.ParamCount <= kAnsiMaxParams);
  FUZZ_CHECK(LocalAnsiState.SavedColumn >= 1 && LocalAnsiState.SavedColumn <= kColumns);
  FUZZ_CHECK(LocalAnsiState.SavedRow >= 1 && LocalAnsiState.SavedRow <= kRows);

  Start();
  for (size_t i = 0; i < size; ++i) LocalAnsi(data[i]);
  Take(&single);
  FUZZ_CHECK(std::memcmp(&whole, &single, sizeof whole) == 0);
  PcHostSpeakerLogClear();
  return 0;
}
