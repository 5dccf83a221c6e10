#include "door/switch_help.h"

#include "door/print.h"
#include "runtime/halt.h"
#include "runtime/number_text.h"

namespace {

constexpr char kHorizontalLine = '\xC4';  // code page 437 "─"
constexpr uint8_t kFooterLineRun = 25;
constexpr char kFooterCredit[] = "[ The VEZIrU door kit, 2.66 ]";
static_assert(sizeof(kFooterCredit) - 1 == 29, "the credit fills the footer to 80 columns");

constexpr const char* kSwitchLines[] = {
    " -A  Force no ANSI color switch",
    " -C  Force no carrier checking switch",
    " -D  Force no direct screen writes switch",
    " -L  Force local mode switch",
    " -N  Node number switch",
    " -T  Time limit override switch",
    " -Q  Local quiet mode switch",
    " -?  This help screen switch",
};

void LineRun(uint8_t count) {
  for (uint8_t i = 0; i < count; ++i) ConsoleText(ShortString<1>(&kHorizontalLine, 1));
}

}  // namespace

void SwitchHelp() {
  ConsoleLine("");
  ConsoleLine(" Valid command line switches for all doors written with VEZIrU Version 2.66");
  ConsoleLine("");
  for (const char* line : kSwitchLines) ConsoleLine(line);
  ConsoleLine("");
  ConsoleText(" ");
  LineRun(kFooterLineRun);
  ConsoleText(kFooterCredit);
  LineRun(kFooterLineRun);
  ConsoleLine("");
  Halt(0);
}

void AbortOnArgument(uint8_t code, const ShortStringBase& message) {
  ConsoleLine("");
  ConsoleLine("VEZIrU 2.66: Abnormal termination.");
  ShortString<12> number("ERROR #");
  AppendDecimal(number, code);
  number.Append(' ');
  ConsoleText(number);
  if (!message.Empty()) {
    ConsoleText(message);
    ConsoleLine("");
  }
  if (code == kArgumentErrorLevel) {
    ConsoleLine("Invalid or missing value in -N:x. \"x\" should be 0..9");
  }
  ConsoleLine("");
  ConsoleLine("Use /? or -? for help with command line switches...");
  ConsoleLine("");
  Halt(code);
}
