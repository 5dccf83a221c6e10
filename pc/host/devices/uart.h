// A UART of the 8250 family on the simulated PC: 8250B, 16450, 16550 or 16550A.
//
// Read and Write only decode (the divisor latch included); named helpers carry the
// behaviour and UpdateInterrupt works out IIR by priority after every change and drives
// the IRQ line through OUT2. All timing comes from the divisor and the line settings: one
// frame (start, data, parity and stop bits) per byte, in nanoseconds of the machine clock.
// The scheduler runs the UART event by event: bytes leaving the shift register, bytes
// arriving from the line, the receive FIFO's character time-out, changes on the line.
#pragma once

#include <stdint.h>

#include "pc/host/devices/uart_registers.h"
#include "pc/host/lines/serial_line.h"
#include "pc/host/machine/clock.h"
#include "pc/host/machine/device.h"
#include "pc/host/machine/machine_config.h"
#include "pc/host/machine/trace.h"

class HostUart final : public HostPortDevice, public HostTimedDevice {
 public:
  // As a BBS leaves the port after answering a call: the divisor for `baud`, 8N1, DTR,
  // RTS and OUT2 on, IER 0, FIFO off. `name` ("COM1") starts its lines on `trace`. The IRQ
  // line, the serial line, the capture and the trace may each be null (not connected). The
  // UART reports its DTR, RTS and settings to the line and the capture at once. A register
  // access happens at the time `clock` reads; without a clock, machine time is what
  // RunUntil last brought it to.
  HostUart(HostUartType type, uint32_t baud, const char* name, HostIrqLine* irq,
           HostSerialLine* line, HostLineSink* capture, const HostClock* clock = nullptr,
           HostTrace* trace = nullptr);

  uint8_t Read(uint16_t offset) override;
  void Write(uint16_t offset, uint8_t value) override;
  uint64_t NextEventNanos() override;
  void RunUntil(uint64_t nanos) override;

  // One frame at the current divisor and line settings.
  uint64_t FrameNanos() const { return frameNanos_; }
  HostLineSettings Settings() const;
  // When the transmitter will be empty if nothing more is written: now when it is.
  uint64_t TransmitterEmptyNanos() const;

 private:
  // A byte queue of at most kFifoSize bytes; the capacity in use is 1 with the FIFO off.
  struct Fifo {
    uint8_t bytes[host_uart::kFifoSize] = {};
    uint8_t head = 0;
    uint8_t count = 0;
    void Push(uint8_t byte);
    uint8_t Pop();
    void Clear() { head = count = 0; }
  };

  void CatchUpWithClock();
  bool HasScratch() const;
  bool HasFcr() const;
  bool FifoWorks() const;
  uint8_t Capacity() const;
  bool Dlab() const;

  uint8_t ReadData();
  void WriteData(uint8_t value);
  void WriteIer(uint8_t value);
  uint8_t ReadIir();
  void WriteFcr(uint8_t value);
  void WriteLcr(uint8_t value);
  void WriteDivisor(uint16_t divisor);
  void WriteMcr(uint8_t value);
  uint8_t ReadLsr();
  uint8_t ReadMsr();

  void ProcessDueEvents();
  void StartTransmit();
  void RaiseThrEmpty();
  void FinishTransmit();
  void StartReceive();
  void FinishReceive();
  void ReceiveByte(uint8_t byte);
  void RestartTimeout();
  void ClearReceiveFifo();
  void ClearTransmitFifo();
  void UpdateFrame();
  void UpdateModemStatus();
  // Tell the line and the capture what changed; at start, the levels and settings as they are.
  void ReportControl(bool atStart = false);
  void ReportSettings(bool atStart = false);
  uint8_t InterruptIdent() const;
  void UpdateInterrupt();

  HostUartType type_;
  const char* name_;
  HostIrqLine* irq_;
  HostSerialLine* line_;
  HostLineSink* capture_;
  const HostClock* clock_;
  HostTrace* trace_;
  uint64_t now_;

  uint8_t ier_ = 0;
  uint8_t lcr_ = 0;
  uint8_t mcr_ = 0;
  uint8_t fcr_ = 0;
  uint8_t scr_ = 0;
  uint8_t msr_ = 0;
  uint8_t lsrErrors_ = 0;
  uint16_t divisor_ = 0;
  uint64_t frameNanos_ = 0;

  Fifo rx_;
  uint8_t rbr_ = 0;  // the last byte read: what an empty receiver reads
  Fifo tx_;
  bool thrPending_ = false;  // the THR-empty interrupt, until IIR shows it or THR is written
  uint64_t thrDelayedNanos_ = UINT64_MAX;  // when a delayed THR-empty interrupt comes
  bool txFifoHeldTwo_ = false;             // the transmit FIFO held two bytes since it last emptied
  bool txShifting_ = false;
  uint8_t txByte_ = 0;
  uint64_t txDoneNanos_ = 0;
  bool rxShifting_ = false;
  uint8_t rxByte_ = 0;
  uint64_t rxDoneNanos_ = 0;
  uint64_t timeoutNanos_ = UINT64_MAX;
  bool timeoutPending_ = false;

  bool irqLevel_ = false;
  bool pinDtr_ = false, pinRts_ = false;  // as last reported to the line
  HostLineSettings reported_;
};
