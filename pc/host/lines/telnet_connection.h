// The telnet protocol over a caller's connection.
#pragma once

#include <memory>

#include "pc/host/lines/connection.h"

// Telnet over `inner` (PCSIM_LINE<n>=...,telnet): offers binary transmission,
// suppress-go-ahead and will-echo at connect, answers or refuses every negotiation the
// client starts, doubles each FFh byte sent and takes the client's own IAC sequences out of
// what is read.
std::unique_ptr<HostConnection> HostTelnetConnection(std::unique_ptr<HostConnection> inner);
