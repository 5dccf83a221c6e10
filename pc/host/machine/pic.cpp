// The 8259A: command port (A0 = 0) and data port (A0 = 1), decoded as the datasheet gives
// the initialisation and operation command words.
#include "pc/host/machine/pic.h"

namespace {

namespace Port {
constexpr uint16_t Command = 0;
constexpr uint16_t Data = 1;
}  // namespace Port

namespace Icw1 {
constexpr uint8_t NeedIcw4 = 0x01;
constexpr uint8_t Single = 0x02;
constexpr uint8_t LevelTriggered = 0x08;
constexpr uint8_t Select = 0x10;  // a command-port write with D4 set is ICW1
}  // namespace Icw1

namespace Icw2 {
constexpr uint8_t VectorBase = 0xF8;  // T7-T3 in 8086 mode
}

namespace Icw4 {
constexpr uint8_t Mode8086 = 0x01;
constexpr uint8_t AutoEoi = 0x02;
}  // namespace Icw4

namespace Ocw {
constexpr uint8_t IsOcw3 = 0x08;  // with D4 clear: OCW3; both clear: OCW2
}

namespace Ocw2 {
constexpr uint8_t Level = 0x07;
constexpr uint8_t CommandShift = 5;
constexpr uint8_t NonSpecificEoi = 1;
constexpr uint8_t NoOperation = 2;
constexpr uint8_t SpecificEoi = 3;
constexpr uint8_t RotateNonSpecificEoi = 5;
constexpr uint8_t RotateSpecificEoi = 7;
}  // namespace Ocw2

namespace Ocw3 {
constexpr uint8_t ReadIsr = 0x01;       // RIS
constexpr uint8_t ReadRegister = 0x02;  // RR
constexpr uint8_t Poll = 0x04;
constexpr uint8_t SpecialMask = 0x20;     // SMM
constexpr uint8_t SetSpecialMask = 0x40;  // ESMM
}  // namespace Ocw3

constexpr uint8_t kPollInterrupt = 0x80;
constexpr uint8_t kLevels = 8;

uint8_t Bit(uint8_t level) {
  return static_cast<uint8_t>(1u << level);
}

// The highest-priority (lowest-numbered) level set in `bits`, or -1.
int HighestLevel(uint8_t bits) {
  for (uint8_t level = 0; level < kLevels; ++level)
    if (bits & Bit(level)) return level;
  return -1;
}

}  // namespace

uint8_t HostPic::Read(uint16_t offset) {
  if (offset == Port::Data) return imr_;
  if (pollPending_) {
    // A poll command makes the next read the poll word and acknowledges its request.
    pollPending_ = false;
    const int level = Acknowledge();
    if (level < 0) return 0;
    return static_cast<uint8_t>(kPollInterrupt | level);
  }
  return readIsr_ ? isr_ : Requests();
}

void HostPic::Write(uint16_t offset, uint8_t value) {
  if (offset == Port::Command)
    WriteCommand(value);
  else
    WriteData(value);
  UpdateOutput();
}

void HostPic::WriteCommand(uint8_t value) {
  if (value & Icw1::Select)
    StartInitialisation(value);
  else if (value & Ocw::IsOcw3)
    WriteOcw3(value);
  else
    WriteOcw2(value);
}

// ICW1 clears the mask and the request latches, sets the status read to IRR and waits
// for ICW2 (then ICW3 unless single, ICW4 if asked for).
void HostPic::StartInitialisation(uint8_t icw1) {
  single_ = (icw1 & Icw1::Single) != 0;
  needIcw4_ = (icw1 & Icw1::NeedIcw4) != 0;
  levelTriggered_ = (icw1 & Icw1::LevelTriggered) != 0;
  imr_ = 0;
  irr_ = 0;
  isr_ = 0;
  readIsr_ = false;
  specialMask_ = false;
  pollPending_ = false;
  autoEoi_ = false;
  interrupting_ = false;
  nextIcw_ = 2;
}

void HostPic::WriteData(uint8_t value) {
  switch (nextIcw_) {
    case 2:
      vectorBase_ = value & Icw2::VectorBase;
      nextIcw_ = single_ ? (needIcw4_ ? 4 : 0) : 3;
      return;
    case 3:
      cascade_ = value;
      nextIcw_ = needIcw4_ ? 4 : 0;
      return;
    case 4:
      if (!(value & Icw4::Mode8086)) trace_.Event<HostTraceId::PicMode8080>(name_);
      autoEoi_ = (value & Icw4::AutoEoi) != 0;
      nextIcw_ = 0;
      return;
    default:
      imr_ = value;  // OCW1
  }
}

void HostPic::WriteOcw2(uint8_t value) {
  const uint8_t command = static_cast<uint8_t>(value >> Ocw2::CommandShift);
  switch (command) {
    case Ocw2::NonSpecificEoi:
      if (isr_ == 0) trace_.Event<HostTraceId::PicEoiNothingInService>(name_);
      EndOfInterrupt();
      return;
    case Ocw2::SpecificEoi:
      isr_ &= static_cast<uint8_t>(~Bit(value & Ocw2::Level));
      return;
    case Ocw2::NoOperation:
      return;
    default:
      trace_.Event<HostTraceId::PicRotation>(name_, value);
      if (command == Ocw2::RotateNonSpecificEoi) EndOfInterrupt();
      if (command == Ocw2::RotateSpecificEoi)
        isr_ &= static_cast<uint8_t>(~Bit(value & Ocw2::Level));
  }
}

void HostPic::WriteOcw3(uint8_t value) {
  if (value & Ocw3::ReadRegister) readIsr_ = (value & Ocw3::ReadIsr) != 0;
  if (value & Ocw3::SetSpecialMask) specialMask_ = (value & Ocw3::SpecialMask) != 0;
  pollPending_ = (value & Ocw3::Poll) != 0;
}

void HostPic::EndOfInterrupt() {
  const int level = HighestLevel(isr_);
  if (level >= 0) isr_ &= static_cast<uint8_t>(~Bit(static_cast<uint8_t>(level)));
  UpdateOutput();
}

void HostPic::SetLine(uint8_t level, bool high) {
  const uint8_t bit = Bit(level);
  const bool wasHigh = (lines_ & bit) != 0;
  lines_ = high ? (lines_ | bit) : (lines_ & static_cast<uint8_t>(~bit));
  if (high && !wasHigh) irr_ |= bit;
  // The datasheet: the IR input must stay high until the first INTA; a request that goes
  // low before it is gone (and an INT already raised for it gives the default IR7).
  if (!high && wasHigh) irr_ &= static_cast<uint8_t>(~bit);
  UpdateOutput();
}

uint8_t HostPic::Requests() const {
  return levelTriggered_ ? lines_ : irr_;
}

int HostPic::PendingLevel() const {
  if (nextIcw_ != 0) return -1;
  const uint8_t requests = static_cast<uint8_t>(Requests() & ~imr_);
  if (requests == 0) return -1;
  for (uint8_t level = 0; level < kLevels; ++level) {
    const uint8_t bit = Bit(level);
    // In special mask mode a level in service holds back only itself.
    if ((isr_ & bit) && !specialMask_) return -1;
    if ((requests & bit) && !(isr_ & bit)) return level;
  }
  return -1;
}

int HostPic::Acknowledge() {
  const int level = PendingLevel();
  interrupting_ = false;
  if (level >= 0) {
    const uint8_t bit = Bit(static_cast<uint8_t>(level));
    irr_ &= static_cast<uint8_t>(~bit);
    if (!autoEoi_) isr_ |= bit;
  }
  // INT falls with the acknowledge, so that a slave's next request is a new edge at its
  // master's cascade input.
  if (output_ != nullptr) output_->SetLevel(false);
  UpdateOutput();
  return level;
}

void HostPic::UpdateOutput() {
  if (PendingLevel() >= 0) interrupting_ = true;
  if (output_ != nullptr) output_->SetLevel(interrupting_);
}
