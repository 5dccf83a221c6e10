// What a PCSIM_LINE<n> value names: a scripted caller or a real connection, read once from
// the text so that the configuration can refuse a malformed value before anything runs and
// the port can open what it names.
//   script:<file>                  a caller script
//   tcp-listen:[<address>:]<port>  wait for one caller (address 127.0.0.1 unless given)
//   tcp:<host>:<port>              connect out once
//   fd:<n>                         an inherited, connected descriptor, left open at exit
//   pty[:<link>]                   a new pseudo-terminal (its path shown, or linked)
//   device:<path>                  a serial device
// tcp-listen, tcp and fd take ",telnet" after them.
#pragma once

#include <stdint.h>

#include <string>

enum class HostLineKind : uint8_t { Script, TcpListen, Tcp, Fd, Pty, Device };

struct HostLineAddress {
  HostLineKind kind = HostLineKind::Script;
  std::string host;  // tcp-listen's address, tcp's host
  uint16_t port = 0;
  int fd = -1;
  std::string path;  // the script, the pty's link ("" for none), the device
  bool telnet = false;
};

// Reads a non-empty PCSIM_LINE<n> value; false with what is wrong in `why`.
bool HostParseLineAddress(const std::string& value, HostLineAddress* address, std::string* why);

// The line is a real connection (anything but a caller script).
inline bool HostLineIsConnection(const HostLineAddress& address) {
  return address.kind != HostLineKind::Script;
}

// The forms a line can take, for messages.
extern const char kHostLineForms[];
