// One 8259A programmable interrupt controller: initialisation words, mask register,
// request and in-service registers, fixed priority, end of interrupt, cascade output.
#pragma once

#include <stdint.h>

#include "pc/host/machine/device.h"
#include "pc/host/machine/trace.h"

class HostPic : public HostPortDevice {
 public:
  // `name` labels its lines on `trace` ("PIC1"); `output` is driven with the INT pin (the
  // second controller's goes to the first's IR2), null where the CPU asks with PendingLevel.
  HostPic(const char* name, HostIrqLine* output, HostTrace& trace)
      : name_(name), output_(output), trace_(trace) {}

  uint8_t Read(uint16_t offset) override;
  void Write(uint16_t offset, uint8_t value) override;

  // The request line of level 0..7: a rising edge latches the request (edge-triggered),
  // a falling one withdraws it before its acknowledge; in level-triggered mode the
  // request follows the line.
  void SetLine(uint8_t level, bool high);

  // The level that interrupts now (unmasked, above every level in service), or -1.
  int PendingLevel() const;
  // The INT output: raised for a pending level and held until the acknowledge, also when
  // the request goes away meanwhile.
  bool Interrupting() const { return interrupting_; }
  // The CPU's acknowledge: the pending level goes in service (unless auto-EOI) and is the
  // result; with none left, -1: the default IR7, nothing put in service.
  int Acknowledge();
  // The vector of `level` from the base that ICW2 gave.
  uint8_t VectorOf(uint8_t level) const { return static_cast<uint8_t>(vectorBase_ | level); }
  // Whether IR `level` has a slave controller on it (ICW3 of a master).
  bool IsCascade(uint8_t level) const { return !single_ && (cascade_ & (1u << level)) != 0; }

  uint8_t InService() const { return isr_; }
  uint8_t Mask() const { return imr_; }

  // A non-specific end of interrupt, as an OCW2 of 20h does.
  void EndOfInterrupt();

  // A request line into one level of a controller.
  class Input : public HostIrqLine {
   public:
    void Attach(HostPic* pic, uint8_t level) {
      pic_ = pic;
      level_ = level;
    }
    void SetLevel(bool high) override { pic_->SetLine(level_, high); }

   private:
    HostPic* pic_ = nullptr;
    uint8_t level_ = 0;
  };

 private:
  void WriteCommand(uint8_t value);
  void WriteData(uint8_t value);
  void StartInitialisation(uint8_t icw1);
  void WriteOcw2(uint8_t value);
  void WriteOcw3(uint8_t value);
  uint8_t Requests() const;
  void UpdateOutput();

  const char* name_;
  HostIrqLine* output_;
  HostTrace& trace_;
  uint8_t irr_ = 0;
  uint8_t isr_ = 0;
  uint8_t imr_ = 0;
  uint8_t lines_ = 0;
  uint8_t vectorBase_ = 0;
  uint8_t cascade_ = 0;
  uint8_t nextIcw_ = 0;  // 2, 3 or 4 while initialising; 0 when ready
  bool single_ = false;
  bool needIcw4_ = false;
  bool levelTriggered_ = false;
  bool autoEoi_ = false;
  bool readIsr_ = false;
  bool specialMask_ = false;
  bool pollPending_ = false;
  bool interrupting_ = false;
};
