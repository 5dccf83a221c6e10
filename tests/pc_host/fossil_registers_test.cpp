// The simulated PC's own view of the FOSSIL interface against the interface document's
// literal values, so that the DOS test FOSSIL, which has no host test, serves the document
// and not whatever the driver under test believes.
#include <gtest/gtest.h>

#include "pc/host/devices/fossil_registers.h"

namespace {

namespace fossil = host_fossil;

// One comparison: a label for the failure message, the value the simulated PC's header defines,
// and the same value typed in as a literal. The third column must stay a literal, because a
// constant taken from the header would only be compared with itself.
struct Row {
  const char* what;
  unsigned model;
  unsigned document;
};

// Uses EXPECT rather than ASSERT, so one wrong row does not hide those after it. All rows fail on
// the same source line, and only the label tells them apart.
void ExpectRows(const Row* rows, size_t count) {
  for (size_t i = 0; i < count; ++i) EXPECT_EQ(rows[i].model, rows[i].document) << rows[i].what;
}

TEST(FossilRegisters, FunctionNumbersAndTheSignature) {
  const Row rows[] = {
      {"set rate", fossil::Function::SetRate, 0x00},
      {"transmit with wait", fossil::Function::TransmitWait, 0x01},
      {"status", fossil::Function::Status, 0x03},
      {"initialise", fossil::Function::Initialise, 0x04},
      {"deinitialise", fossil::Function::Deinitialise, 0x05},
      {"DTR", fossil::Function::SetDtr, 0x06},
      {"flush output", fossil::Function::FlushOutput, 0x08},
      {"purge output", fossil::Function::PurgeOutput, 0x09},
      {"purge input", fossil::Function::PurgeInput, 0x0A},
      {"transmit without wait", fossil::Function::TransmitNoWait, 0x0B},
      {"flow control", fossil::Function::FlowControl, 0x0F},
      {"driver information", fossil::Function::DriverInfo, 0x1B},
      {"highest function", fossil::Function::Highest, 0x1B},
      {"signature", fossil::kSignature, 0x1954},
      {"signature offset in the entry", fossil::kSignatureOffset, 6},
      {"revision", fossil::kRevision, 5},
  };
  ExpectRows(rows, std::size(rows));
}

// AH and AL bits are each given as values within their own byte, not shifted into AX. Carrier
// detect, 0x80, is also one of the four bits in the 0xF0 mask.
TEST(FossilRegisters, StatusAndFlowControlBits) {
  const Row rows[] = {
      {"AH input available", fossil::Status::InputReady, 0x01},
      {"AH input overrun", fossil::Status::InputOverrun, 0x02},
      {"AH output room", fossil::Status::OutputRoom, 0x20},
      {"AH output empty", fossil::Status::OutputEmpty, 0x40},
      {"AL always set", fossil::Status::AlwaysSet, 0x08},
      {"AL carrier detect", fossil::Status::Dcd, 0x80},
      // The other modem lines as the UART's MSR has them.
      {"AL modem lines", fossil::Status::ModemLines, 0xF0},
      {"XON/XOFF on transmit", fossil::Flow::XonXoffTransmit, 0x01},
      {"CTS/RTS", fossil::Flow::CtsRts, 0x02},
      {"XON/XOFF on receive", fossil::Flow::XonXoffReceive, 0x08},
  };
  ExpectRows(rows, std::size(rows));
}

// Rows are byte offsets, except the last, which is the length of the whole block: the baud rate
// byte at 0x12 ends it, giving 0x13 bytes.
TEST(FossilRegisters, InformationBlockLayout) {
  const Row rows[] = {
      {"size", fossil::Info::Size, 0x00},
      {"interface revision", fossil::Info::Revision, 0x02},
      {"driver revision", fossil::Info::DriverRevision, 0x03},
      {"name pointer", fossil::Info::Name, 0x04},
      {"input size", fossil::Info::InSize, 0x08},
      {"input free", fossil::Info::InFree, 0x0A},
      {"output size", fossil::Info::OutSize, 0x0C},
      {"output free", fossil::Info::OutFree, 0x0E},
      {"screen width", fossil::Info::ScreenWidth, 0x10},
      {"screen height", fossil::Info::ScreenHeight, 0x11},
      {"baud rate", fossil::Info::Rate, 0x12},
      {"block size", fossil::Info::Bytes, 0x13},
  };
  ExpectRows(rows, std::size(rows));
}

// The codes do not rise with the rate: 0 and 1 are the two fastest. For example 0xA3 is 101 00011
// in binary, code 5 for 2400 baud with 00011 as the line format.
TEST(FossilRegisters, BaudCodesInBitsSevenToFive) {
  const struct {
    uint8_t rateByte;
    uint32_t baud;
  } codes[] = {{0x03, 19200}, {0x23, 38400}, {0x43, 300},  {0x63, 600},
               {0x83, 1200},  {0xA3, 2400},  {0xC3, 4800}, {0xE3, 9600}};
  for (const auto& code : codes) {
    // The whole byte is passed, so the format in the low five bits must not affect the rate.
    EXPECT_EQ(fossil::RateOfCode(code.rateByte), code.baud) << code.baud;
    EXPECT_EQ(fossil::RateByte(code.baud, fossil::kLine8N1), code.rateByte) << code.baud;
  }
}

// 14400 lies between 9600 and 19200 and so reports 9600, 0xE3. Rates below the lowest, even 0,
// report 300. A format of 0xFF is cut to 0x1F, which with 0xA0 for 2400 gives 0xBF.
TEST(FossilRegisters, AnUnlistedRateReportsTheHighestListedOneItReaches) {
  const struct {
    uint32_t baud;
    uint8_t format;
    uint8_t rateByte;
  } rows[] = {
      {115200, 0x03, 0x23}, {57600, 0x03, 0x23}, {14400, 0x03, 0xE3}, {110, 0x03, 0x43},
      {0, 0x03, 0x43},      {2400, 0x1A, 0xBA},  {2400, 0xFF, 0xBF},  // format: bits 4..0 only
  };
  for (const auto& row : rows)
    EXPECT_EQ(fossil::RateByte(row.baud, row.format), row.rateByte) << row.baud;
}

}  // namespace
