// ANSWER <baud> [seconds]: what a BBS does before it starts a door for a caller on COM1's
// modem. Sets the line to <baud> 8N1, raises DTR and RTS (OUT2 on, interrupts off, FIFO
// off: as a BBS leaves the UART), tells the modem to answer on the first ring (ATS0=1)
// and waits for carrier, at most [seconds] (60). The modem's words (the command's echo,
// "OK", "RING", "CONNECT ...") are read and dropped, until the line has been quiet for a
// moment after the carrier came. Ends with level 0 once a caller is on line, 1 when no
// carrier came, 2 for a bad argument.
//
// ANSWER END [seconds]: what a running board does after the door: it keeps the call up.
// Sends the end mark (after every byte the door sent, in the line's order) and waits until
// the caller, having read up to the mark, hangs up, at most [seconds] (60). Level 0 once
// carrier has gone (at once when there was none), 1 when it stayed.
#include "pc/dos_process.h"
#include "pc/program.h"
#include "tests/dos/fixture_uart.h"

namespace {

using namespace FixtureUart;

constexpr uint8_t kAutoAnswer[] = "ATS0=1\r";
// The end mark: no text of the door's holds NUL bytes.
constexpr uint8_t kEndMark[] = {0, 0, 'V', 'X', '-', 'E', 'N', 'D', 0, 0};
constexpr uint32_t kDefaultSeconds = 60;
constexpr uint32_t kSendTicks = kTicksPerSecond;
// Silence that ends the modem's words after CONNECT, and their longest run.
constexpr uint32_t kQuietTicks = 5;
constexpr uint32_t kWordsTicks = 2 * kTicksPerSecond;

constexpr uint8_t kAnswered = 0;
constexpr uint8_t kNoCarrier = 1;
constexpr uint8_t kBadArgument = 2;

// The decimal number of argument `index`; 0 when it is absent or not a number.
uint32_t NumberArgument(uint16_t index) {
  char text[12];
  uint8_t length = PcArgText(index, text, sizeof text);
  uint32_t value = 0;
  for (uint8_t i = 0; i < length; ++i) {
    if (text[i] < '0' || text[i] > '9') return 0;
    value = value * 10 + static_cast<uint32_t>(text[i] - '0');
  }
  return value;
}

void DropInput() {
  while ((In(kLsr) & kLsrDr) != 0) In(kData);
}

bool WaitForCarrier(uint32_t ticks) {
  uint32_t start = PcBiosTicks();
  while ((In(kMsr) & kMsrDcd) == 0) {
    DropInput();
    if (Elapsed(start, ticks)) return false;
  }
  return true;
}

void DropModemWords() {
  uint32_t start = PcBiosTicks();
  uint32_t lastByte = start;
  while (!Elapsed(lastByte, kQuietTicks) && !Elapsed(start, kWordsTicks)) {
    if ((In(kLsr) & kLsrDr) != 0) {
      In(kData);
      lastByte = PcBiosTicks();
    }
  }
}

bool Carrier() {
  return (In(kMsr) & kMsrDcd) != 0;
}

bool IsEndArgument() {
  char text[4];
  const uint8_t length = PcArgText(1, text, sizeof text);
  return length == 3 && text[0] == 'E' && text[1] == 'N' && text[2] == 'D';
}

void EndOfCall(uint32_t seconds) {
  for (uint8_t ch : kEndMark) {
    if (!Carrier()) PcExit(kAnswered);
    if (!SendPolled(ch, kSendTicks)) break;
  }
  const uint32_t start = PcBiosTicks();
  while (Carrier()) {
    DropInput();
    if (Elapsed(start, seconds * kTicksPerSecond)) PcExit(kNoCarrier);
  }
  PcExit(kAnswered);
}

}  // namespace

void ProgramMain() {
  if (IsEndArgument()) EndOfCall(PcArgCount() >= 2 ? NumberArgument(2) : kDefaultSeconds);
  uint32_t baud = NumberArgument(1);
  uint32_t seconds = PcArgCount() >= 2 ? NumberArgument(2) : kDefaultSeconds;
  if (baud == 0 || baud > kDivisorClock || kDivisorClock % baud != 0 || seconds == 0) {
    PcExit(kBadArgument);
  }
  Out(kIer, 0);
  Out(kIir, 0);
  SetRate(baud);
  Out(kMcr, kMcrDtrRtsOut2);
  DropInput();
  for (uint8_t ch : kAutoAnswer) {
    if (ch != 0 && !SendPolled(ch, kSendTicks)) PcExit(kNoCarrier);
  }
  if (!WaitForCarrier(seconds * kTicksPerSecond)) PcExit(kNoCarrier);
  DropModemWords();
  PcExit(kAnswered);
}
