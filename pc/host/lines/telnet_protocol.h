// The telnet protocol of a caller's connection, one byte at a time: what the caller sends
// becomes data bytes for the port and replies to its negotiation; what the port sends
// becomes bytes on the wire. No input or output of its own, so that it can be tested and
// fuzzed by itself.
//
// Options are negotiated as RFC 1143 does (each side of each option No, Yes or WantYes;
// this side never asks to turn one off), so that a reply goes out only when a side changes
// state and the two ends cannot loop.
// This side offers binary transmission both ways, suppress-go-ahead both ways and echo
// from here; it agrees to those and refuses every other option.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <vector>

namespace TelnetCommand {
constexpr uint8_t Se = 0xF0;    // end of a subnegotiation
constexpr uint8_t Sb = 0xFA;    // start of a subnegotiation
constexpr uint8_t Will = 0xFB;  // the sender will use, or uses, an option
constexpr uint8_t Wont = 0xFC;  // the sender will not use, or stops using, an option
constexpr uint8_t Do = 0xFD;    // the sender asks the receiver to use an option
constexpr uint8_t Dont = 0xFE;  // the sender asks the receiver not to use an option
constexpr uint8_t Iac = 0xFF;   // interpret as command: starts each command, doubled as data
}  // namespace TelnetCommand

namespace TelnetOption {
constexpr uint8_t Binary = 0x00;           // RFC 856
constexpr uint8_t Echo = 0x01;             // RFC 857
constexpr uint8_t SuppressGoAhead = 0x03;  // RFC 858
}  // namespace TelnetOption

// The network virtual terminal's end of line outside binary transmission: CR LF, or CR NUL
// for a carriage return alone.
namespace TelnetNvt {
constexpr uint8_t Nul = 0x00;
constexpr uint8_t Lf = 0x0A;
constexpr uint8_t Cr = 0x0D;
}  // namespace TelnetNvt

// A subnegotiation is skipped without keeping its bytes; one whose content runs longer than
// this (an end that never comes) is given up, and what follows is data again.
constexpr size_t kTelnetSubnegotiationLimit = 1024;

enum class TelnetOptionState : uint8_t { No, Yes, WantYes };

class TelnetProtocol {
 public:
  // The offers sent at connect, appended to `wire`.
  void Greet(std::vector<uint8_t>* wire);
  // One byte from the caller: true with the data byte for the port in `data`, false when
  // the byte is part of a command (or an end of line's second byte). A reply to a
  // negotiation is appended to `wire`.
  bool Receive(uint8_t byte, uint8_t* data, std::vector<uint8_t>* wire);
  // One byte from the port, appended to `wire` as it goes on the wire.
  void Send(uint8_t byte, std::vector<uint8_t>* wire);

  // The state of an option on this side (Will/Wont) and on the caller's (Do/Dont).
  TelnetOptionState Local(uint8_t option) const { return local_[option]; }
  TelnetOptionState Remote(uint8_t option) const { return remote_[option]; }

 private:
  enum class State : uint8_t { Data, AfterCr, AfterIac, Option, Sub, SubIac };

  void Command(uint8_t verb, uint8_t option, std::vector<uint8_t>* wire);
  bool ReceiveData(uint8_t byte, uint8_t* data);
  // Counts a byte of a subnegotiation's content, giving the subnegotiation up past the limit.
  void SkipSubByte();

  State state_ = State::Data;
  uint8_t verb_ = 0;     // Will, Wont, Do or Dont waiting for its option byte
  size_t subBytes_ = 0;  // bytes of the current subnegotiation so far
  bool sentCr_ = false;  // the last byte sent was a CR outside binary transmission
  TelnetOptionState local_[256] = {};
  TelnetOptionState remote_[256] = {};
};
