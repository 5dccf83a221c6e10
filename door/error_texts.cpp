/*
 * Maps a run-time error number to two constant texts: the word for its class and the message for
 * the number itself. The two lookups are independent, each a linear search with a fallback text,
 * so a caller gets a printable string for every number.
 */
#include "door/error_texts.h"

namespace {

struct ErrorClass {
  // `first` and `last` are both inside the range.
  uint8_t first;
  uint8_t last;
  const char* word;
};

// Classes cover whole ranges, so a number with no message of its own still gets its class: 120 is
// an "I/O ERROR".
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

// Sorted for the reader only; the search compares for equality and would work in any order.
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

}  // namespace

// 0 and 250..255 match no range and get the fallback.
const char* ErrorClassWord(uint8_t number) {
  for (const ErrorClass& c : kErrorClasses) {
    if (number >= c.first && number <= c.last) return c.word;
  }
  return "UNKNOWN ERROR";
}

// Never returns nullptr, so the result can be appended without a test.
const char* ErrorMessage(uint8_t number) {
  for (const ErrorEntry& e : kErrorTexts) {
    if (e.number == number) return e.text;
  }
  return "Unkown.";
}
