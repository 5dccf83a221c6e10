#include "door/error_report.h"

#include "door/door_state.h"
#include "door/print.h"
#include "runtime/command_line.h"
#include "runtime/halt.h"

namespace {

// The class of each range of error numbers, and the texts of the numbers that have one.
struct ErrorClass {
  uint8_t first;
  uint8_t last;
  const char* word;
};

constexpr ErrorClass kErrorClasses[] = {
    {1, 99, "DOS ERROR"},
    {100, 149, "I/O ERROR"},
    {150, 199, "CRITICAL ERROR"},
    {200, 249, "FATAL ERROR"},
};

struct ErrorEntry {
  uint8_t number;
  const char* text;
};

constexpr ErrorEntry kErrorTexts[] = {
    {2, "File not found"},
    {3, "Path not found"},
    {4, "Too many open files"},
    {5, "File access denied"},
    {6, "Bad file handle"},
    {12, "Bad file access code"},
    {15, "Bad drive number"},
    {16, "Can't remove current dir"},
    {17, "Can't rename across drives"},
    {100, "Disk read error, read past eof on Typed File"},
    {101, "Disk write error"},
    {102, "File not assigned"},
    {103, "File not open"},
    {104, "File not open for input"},
    {105, "File not open for output"},
    {106, "Bad numeric format"},
    {150, "Disk is write-protected"},
    {151, "Unknown diskette unit"},
    {152, "Drive not ready"},
    {153, "Unknown command"},
    {154, "CRC error in data"},
    {155, "Bad drive request structure length"},
    {156, "Disk seek error"},
    {157, "Unknown diskette type"},
    {158, "Sector not found"},
    {159, "Printer out of paper"},
    {160, "Device write fault"},
    {161, "Device read fault"},
    {162, "Hardware failure"},
    {200, "Division by zero"},
    {201, "Range check"},
    {202, "Stack overflow"},
    {203, "Heap overflow (Not enough memory to run)"},
    {204, "Bad pointer operation"},
    {205, "Floating point overflow"},
    {206, "Floating point underflow"},
    {207, "Bad floating point operation"},
};

constexpr uint8_t kRuleLength = 67;
constexpr uint8_t kReportForeground = 7;  // light grey
constexpr uint8_t kReportBackground = 0;  // black

void Line(const char* text) {
  PrintLine(String255(text));
}

void Rule(const char* title, uint8_t lead) {
  String255 rule("  ");
  for (uint8_t i = 0; i < lead; ++i) rule.Append(kLineChar);
  rule.Append(title);
  while (rule.Length() < kRuleLength) rule.Append(kLineChar);
  PrintLine(rule);
}

}  // namespace

const char* ErrorClassWord(uint8_t number) {
  for (const ErrorClass& c : kErrorClasses) {
    if (number >= c.first && number <= c.last) return c.word;
  }
  return "UNKNOWN ERROR";
}

const char* ErrorMessage(uint8_t number) {
  for (const ErrorEntry& e : kErrorTexts) {
    if (e.number == number) return e.text;
  }
  return "Unkown.";
}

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
