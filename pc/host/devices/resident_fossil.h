// The resident FOSSIL of the simulated PC (PCSIM_FOSSIL): a driver on interrupt 14h, as a
// FOSSIL loaded before the board would be, that serves the COM ports it was given over
// their lines and captures, with buffers of its own. It carries out the functions a door
// calls (01h, 03h, 04h, 05h, 06h, 09h, 0Ah, 0Bh, 0Fh, 1Bh); the bytes it is given leave
// one frame after another at the line's rate (8N1), held while CTS is low when 0Fh turned
// CTS/RTS flow control on, and the caller is held back with RTS while the input buffer is
// nearly full. Bytes keep leaving after the program that sent them closed its port.
#pragma once

#include <stdint.h>

#include <deque>

#include "pc/cpu.h"
#include "pc/host/lines/serial_line.h"
#include "pc/host/machine/clock.h"
#include "pc/host/machine/device.h"
#include "pc/host/machine/interrupts.h"
#include "pc/host/machine/scheduler.h"

constexpr uint16_t kHostFossilInSize = 2048;
constexpr uint16_t kHostFossilOutSize = 2048;
// With CTS/RTS flow control on, RTS drops when this many received bytes wait.
constexpr uint16_t kHostFossilHoldMark = 1536;

class HostFossil final : public HostTimedDevice {
 public:
  static constexpr uint8_t kPorts = 8;  // COM1..COM8, DX 0..7

  // Serves port `index` (0 = COM1) at `baud` over `line` and `capture` (either may be null);
  // the port's DTR and RTS are on, as a board leaves them, and reported at `nanos`.
  void Serve(uint8_t index, uint32_t baud, HostSerialLine* line, HostLineSink* capture,
             uint64_t nanos);
  bool Serves(uint16_t index) const { return index < kPorts && ports_[index].served; }

  // One interrupt 14h request for a served port at machine time `nanos`. A transmit with
  // wait (01h) into a full buffer is for the caller to wait out first (OutputFull).
  void Call(PcRegisters* registers, uint64_t nanos);
  bool OutputFull(uint16_t index) const { return ports_[index].out.size() >= kHostFossilOutSize; }

  uint64_t NextEventNanos() override;
  void RunUntil(uint64_t nanos) override;

  // Some port still has bytes to send (leaving, waiting, or held by CTS).
  bool Holding() const;

  // Runs on until every byte it holds has left (or, held by CTS, until its lines have
  // nothing more to change), so that nothing a program sent is lost when it ends.
  void Drain();

 private:
  struct Port {
    bool served = false;
    bool ctsFlow = false;
    bool overrun = false;
    bool dtr = true;
    bool rts = true;
    bool rtsHeld = false;
    uint32_t baud = 0;
    uint64_t frameNanos = 0;
    HostSerialLine* line = nullptr;
    HostLineSink* capture = nullptr;
    std::deque<uint8_t> in;
    std::deque<uint8_t> out;
    bool txShifting = false;
    uint8_t txByte = 0;
    uint64_t txDoneNanos = 0;
    bool rxShifting = false;
    uint8_t rxByte = 0;
    uint64_t rxDoneNanos = 0;
  };

  bool SendAllowed(const Port& port) const;
  void StartTransmit(Port& port);
  void StartReceive(Port& port);
  void ProcessDue(Port& port);
  void ReportControl(Port& port);
  void SetRts(Port& port, bool held);
  uint16_t Status(Port& port);
  bool Enqueue(Port& port, uint8_t value);
  void DriverInfo(Port& port, PcRegisters* registers);

  Port ports_[kPorts];
  uint64_t now_ = 0;
};

// The FOSSIL resident on a machine's interrupt 14h: vector 14h names it while installed,
// and `fossil` joins `scheduler`; a request for a port it does not serve goes on to `bios`.
// Each request costs machine time, as a call on a PC does; a transmit with wait into a full
// buffer waits as the FOSSIL would, giving the time slice away.
class HostResidentFossil final : public HostSoftwareService {
 public:
  HostResidentFossil(HostFossil& fossil, const HostClock& clock, HostScheduler& scheduler,
                     HostInterrupts& interrupts, HostSoftwareService& bios)
      : fossil_(fossil),
        clock_(clock),
        scheduler_(scheduler),
        interrupts_(interrupts),
        bios_(bios) {}
  HostResidentFossil(const HostResidentFossil&) = delete;
  HostResidentFossil& operator=(const HostResidentFossil&) = delete;
  ~HostResidentFossil() { Uninstall(); }

  void Install();
  // Gives vector 14h back to the BIOS.
  void Uninstall();

  void Call(PcRegisters* registers) override;

 private:
  HostFossil& fossil_;
  const HostClock& clock_;
  HostScheduler& scheduler_;
  HostInterrupts& interrupts_;
  HostSoftwareService& bios_;
  bool installed_ = false;
};
