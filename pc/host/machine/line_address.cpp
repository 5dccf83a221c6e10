// The forms of a PCSIM_LINE<n> value.
#include "pc/host/machine/line_address.h"

#include <cstring>

#include "pc/host/machine/number_reader.h"

// Turns the text of a line setting into a HostLineAddress, or into a reason for refusing it.
// HostParseLineAddress picks the kind from a table of prefixes, takes off a telnet suffix where
// the kind has one, and passes what remains to ReadRest, which fills the fields of that kind.
// Nothing is opened here, and a failure at any depth travels back as false with its message in
// `why`.
const char kHostLineForms[] =
    "script:<file>, tcp-listen:[<address>:]<port>, tcp:<host>:<port>, fd:<n>, pty[:<link>] or "
    "device:<path>, with ,telnet after tcp-listen, tcp or fd";

namespace {

constexpr char kTelnetSuffix[] = ",telnet";
constexpr size_t kTelnetSuffixSize = sizeof kTelnetSuffix - 1;
constexpr uint32_t kHighestPort = 65535;
constexpr uint32_t kHighestFd = 65535;

// Part leaves the suffix in the name, so "script:a,telnet" names the file "a,telnet"; Refused
// makes it an error.
enum class Telnet : uint8_t { Taken, Refused, Part };  // ",telnet" at the end

struct Prefix {
  const char* text;
  HostLineKind kind;
  Telnet telnet;
};

// A script's name is any file name; a pseudo-terminal or a device has no telnet.
constexpr Prefix kPrefixes[] = {
    {"script:", HostLineKind::Script, Telnet::Part},
    {"tcp-listen:", HostLineKind::TcpListen, Telnet::Taken},
    {"tcp:", HostLineKind::Tcp, Telnet::Taken},
    {"fd:", HostLineKind::Fd, Telnet::Taken},
    {"device:", HostLineKind::Device, Telnet::Refused},
    {"pty:", HostLineKind::Pty, Telnet::Refused},
};

bool EndsInTelnet(const std::string& text) {
  return text.size() >= kTelnetSuffixSize &&
         text.compare(text.size() - kTelnetSuffixSize, kTelnetSuffixSize, kTelnetSuffix) == 0;
}

// The most digits of a port or a descriptor number.
constexpr size_t kNumberDigits = 5;

// A decimal number of one to five digits no greater than `highest`.
bool ReadNumber(const std::string& text, uint32_t highest, uint32_t* value) {
  uint32_t result = 0;
  // Five digits reach 99999, so the limit still has to be checked; on failure `*value` stays
  // untouched.
  if (!HostReadDecimal(text, kNumberDigits, &result) || result > highest) return false;
  *value = result;
  return true;
}

// "<host>:<port>", the host perhaps in brackets ("[::1]:23"); `hostOptional` lets a lone
// port stand.
bool ReadHostPort(const std::string& text, bool hostOptional, uint32_t lowestPort,
                  HostLineAddress* address, std::string* why) {
  // The last colon splits, so an IPv6 host keeps its own: "::1:23" gives host "::1" and port "23".
  const size_t colon = text.rfind(':');
  std::string host = colon == std::string::npos ? "" : text.substr(0, colon);
  const std::string port = colon == std::string::npos ? text : text.substr(colon + 1);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']')
    host = host.substr(1, host.size() - 2);
  // A lone port passes only without a colon: "23" may stand where the host is optional, but ":23"
  // and "[]:23" are refused.
  if (host.empty() && (!hostOptional || colon != std::string::npos)) {
    *why = "no host before the port";
    return false;
  }
  uint32_t number = 0;
  if (!ReadNumber(port, kHighestPort, &number) || number < lowestPort) {
    *why = "\"" + port + "\" is not a port number from " + std::to_string(lowestPort) + " to 65535";
    return false;
  }
  address->host = host;
  address->port = static_cast<uint16_t>(number);
  return true;
}

bool ReadRest(const std::string& rest, HostLineAddress* address, std::string* why) {
  switch (address->kind) {
    case HostLineKind::TcpListen:
      // Port 0 listens on any free port, which the waiting message shows.
      if (!ReadHostPort(rest, true, 0, address, why)) return false;
      if (address->host.empty()) address->host = "127.0.0.1";
      return true;
    case HostLineKind::Tcp:
      return ReadHostPort(rest, false, 1, address, why);
    case HostLineKind::Fd: {
      uint32_t number = 0;
      if (!ReadNumber(rest, kHighestFd, &number)) {
        *why = "\"" + rest + "\" is not a descriptor number";
        return false;
      }
      address->fd = static_cast<int>(number);
      return true;
    }
    default:
      // Bare "pty" never gets here, so "pty:" with no link is an error, as are an empty script or
      // device name.
      if (rest.empty()) {
        *why = "nothing after the colon";
        return false;
      }
      address->path = rest;
      return true;
  }
}

}  // namespace

// The address is reset first, so nothing of an earlier parse survives; after false it may be
// partly filled, with the kind already set.
bool HostParseLineAddress(const std::string& value, HostLineAddress* address, std::string* why) {
  *address = HostLineAddress{};
  if (value == "pty") {
    address->kind = HostLineKind::Pty;
    return true;
  }
  for (const Prefix& prefix : kPrefixes) {
    const size_t size = std::strlen(prefix.text);
    // The colon belongs to the prefix, so "tcp:" cannot match "tcp-listen:23" and the table's
    // order does not matter.
    if (value.compare(0, size, prefix.text) != 0) continue;
    address->kind = prefix.kind;
    std::string rest = value.substr(size);
    if (prefix.telnet != Telnet::Part && EndsInTelnet(rest)) {
      if (prefix.telnet == Telnet::Refused) {
        *why = "\",telnet\" is not allowed here (only after tcp-listen, tcp or fd)";
        return false;
      }
      address->telnet = true;
      // The suffix must go before the number is read: "fd:5,telnet" leaves "5".
      rest.erase(rest.size() - kTelnetSuffixSize);
    }
    return ReadRest(rest, address, why);
  }
  *why = std::string("not a connection (") + kHostLineForms + ")";
  return false;
}
