#include "door/error_report.h"

#include "door/error_texts.h"
#include "door/print.h"
#include "runtime/command_line.h"
#include "runtime/halt.h"

namespace {

constexpr char kRuleLine = '\xC4';  // code page 437 "─"
constexpr uint8_t kRuleLength = 67;
constexpr uint8_t kReportForeground = 7;  // light grey
constexpr uint8_t kReportBackground = 0;  // black

void Line(const char* text) {
  PrintLine(String255(text));
}

void Rule(const char* title, uint8_t lead) {
  String255 rule("  ");
  for (uint8_t i = 0; i < lead; ++i) rule.Append(kRuleLine);
  rule.Append(title);
  while (rule.Length() < kRuleLength) rule.Append(kRuleLine);
  PrintLine(rule);
}

}  // namespace

void ErrorText(uint8_t number) {
  String255 line("  ");
  line.Append(ErrorClassWord(number));
  line.Append(": ");
  line.Append(ErrorMessage(number));
  PrintLine(line);
}

void RunTimeErrorReport() {
  const String255 path = ParamStr(0);
  SetColour(kReportForeground, kReportBackground);
  ClearScreen();
  PrintNewLine();
  Line("  VEZIrU has intercepted a run-time error!");
  PrintNewLine();
  Line("  Exception: Your computer has attempted to execute an invalid");
  Line("  instruction due to an error in one of your programs,");
  String255 namely("  namely: ");
  namely.Append(path);
  PrintLine(namely);
  PrintNewLine();
  Line("  This is NOT a VEZIrU error, but VEZIrU is reporting the error so");
  Line("  you will know what program caused the error and so you can take");
  Line("  appropriate steps to prevent this same error from occuring again.");
  PrintNewLine();
  Line("  Please write down the information below and contact the publisher");
  String255 publisher("  of ");
  publisher.Append(path);
  publisher.Append(" so they may correct the problem. ");
  PrintLine(publisher);
  Line("  It might also be a good idea to write down WHEN this error occures,");
  Line("  it may be valuable information for the programmer.");
  PrintNewLine();
  Rule("[ ERROR INFORMATION ]", 7);
  ErrorText(ExitCode());
  Rule("", 0);
  PrintNewLine();
  ClearRunError();
}
