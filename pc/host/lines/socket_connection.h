// TCP connections for a serial line: a caller who calls in (PCSIM_LINE<n>=tcp-listen:...)
// and a connection out (PCSIM_LINE<n>=tcp:...). Both are connections over the socket
// (HostFdConnection), sent without delay (each byte as the port lets it go).
#pragma once

#include <stdint.h>

#include <memory>
#include <string>

#include "pc/host/lines/connection.h"

// Listens on `address`:`port` (0: any free port), says on standard error where, after
// `label` ("PCSIM_LINE1"), waits for one caller and stops listening, so that a second
// caller is refused. Null with the reason in `error` when the address cannot be listened on.
std::unique_ptr<HostConnection> HostAnswerCaller(const std::string& address, uint16_t port,
                                                 const std::string& label, std::string* error);

// Connects to `host`:`port`, waiting at most a few seconds; null with the reason in `error`.
std::unique_ptr<HostConnection> HostConnectTo(const std::string& host, uint16_t port,
                                              std::string* error);
