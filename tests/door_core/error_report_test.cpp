// The error texts and the report's line for an error number.
#include <gtest/gtest.h>

#include <string>

#include "door/error_report.h"
#include "door_fixture.h"
#include "tests/support/case_name.h"

namespace {

using case_name::operator<<;

struct ErrorCase {
  int number;
  const char* line;
};

std::string CaseTitle(const ErrorCase& c) {
  return "Error" + std::to_string(c.number);
}

class ErrorTextTest : public DoorTest, public ::testing::WithParamInterface<ErrorCase> {};

TEST_P(ErrorTextTest, PrintsTwoBlanksClassAndText) {
  ErrorText(static_cast<uint8_t>(GetParam().number));
  std::string row = PcHostScreenRowText(1);
  row.erase(row.find_last_not_of(' ') + 1);
  EXPECT_EQ(row, GetParam().line);
  EXPECT_EQ(PcConsoleRow(), 2);
  EXPECT_EQ(PcConsoleColumn(), 1);
}

INSTANTIATE_TEST_SUITE_P(
    Numbers, ErrorTextTest,
    ::testing::Values(
        ErrorCase{2, "  DOS ERROR: File not found"}, ErrorCase{3, "  DOS ERROR: Path not found"},
        ErrorCase{4, "  DOS ERROR: Too many open files"},
        ErrorCase{5, "  DOS ERROR: File access denied"},
        ErrorCase{6, "  DOS ERROR: Bad file handle"},
        ErrorCase{12, "  DOS ERROR: Bad file access code"},
        ErrorCase{15, "  DOS ERROR: Bad drive number"},
        ErrorCase{16, "  DOS ERROR: Can't remove current dir"},
        ErrorCase{17, "  DOS ERROR: Can't rename across drives"},
        ErrorCase{18, "  DOS ERROR: Unkown."}, ErrorCase{1, "  DOS ERROR: Unkown."},
        ErrorCase{99, "  DOS ERROR: Unkown."},
        ErrorCase{100, "  I/O ERROR: Disk read error, read past eof on Typed File"},
        ErrorCase{101, "  I/O ERROR: Disk write error"},
        ErrorCase{102, "  I/O ERROR: File not assigned"},
        ErrorCase{103, "  I/O ERROR: File not open"},
        ErrorCase{104, "  I/O ERROR: File not open for input"},
        ErrorCase{105, "  I/O ERROR: File not open for output"},
        ErrorCase{106, "  I/O ERROR: Bad numeric format"}, ErrorCase{149, "  I/O ERROR: Unkown."},
        ErrorCase{150, "  CRITICAL ERROR: Disk is write-protected"},
        ErrorCase{151, "  CRITICAL ERROR: Unknown diskette unit"},
        ErrorCase{152, "  CRITICAL ERROR: Drive not ready"},
        ErrorCase{153, "  CRITICAL ERROR: Unknown command"},
        ErrorCase{154, "  CRITICAL ERROR: CRC error in data"},
        ErrorCase{155, "  CRITICAL ERROR: Bad drive request structure length"},
        ErrorCase{156, "  CRITICAL ERROR: Disk seek error"},
        ErrorCase{157, "  CRITICAL ERROR: Unknown diskette type"},
        ErrorCase{158, "  CRITICAL ERROR: Sector not found"},
        ErrorCase{159, "  CRITICAL ERROR: Printer out of paper"},
        ErrorCase{160, "  CRITICAL ERROR: Device write fault"},
        ErrorCase{161, "  CRITICAL ERROR: Device read fault"},
        ErrorCase{162, "  CRITICAL ERROR: Hardware failure"},
        ErrorCase{199, "  CRITICAL ERROR: Unkown."},
        ErrorCase{200, "  FATAL ERROR: Division by zero"},
        ErrorCase{201, "  FATAL ERROR: Range check"},
        ErrorCase{202, "  FATAL ERROR: Stack overflow"},
        ErrorCase{203, "  FATAL ERROR: Heap overflow (Not enough memory to run)"},
        ErrorCase{204, "  FATAL ERROR: Bad pointer operation"},
        ErrorCase{205, "  FATAL ERROR: Floating point overflow"},
        ErrorCase{206, "  FATAL ERROR: Floating point underflow"},
        ErrorCase{207, "  FATAL ERROR: Bad floating point operation"},
        ErrorCase{249, "  FATAL ERROR: Unkown."}, ErrorCase{0, "  UNKNOWN ERROR: Unkown."},
        ErrorCase{250, "  UNKNOWN ERROR: Unkown."}, ErrorCase{255, "  UNKNOWN ERROR: Unkown."}),
    CaseTitled());

}  // namespace
