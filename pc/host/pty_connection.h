// A new pseudo-terminal as a serial line (PCSIM_LINE<n>=pty[:<link>]): the caller's
// program (a terminal program, a test) opens its other side, the slave. Raw, so that the
// bytes pass unchanged both ways. Carrier comes when the slave is first opened and drops
// for good when the last holder closes it, as a modem hangs up; until it is opened there is
// no carrier and nothing arrives.
#pragma once

#include <memory>
#include <string>

#include "connection.h"

// Opens the pseudo-terminal; with `link` makes that symbolic link to its slave (replacing
// an older link, never another file) and removes it at the end, without one says the
// slave's path on standard error after `label` ("PCSIM_LINE1"). Null with the reason in
// `error`.
std::unique_ptr<HostConnection> HostOpenPty(const std::string& link, const std::string& label,
                                            std::string* error);
