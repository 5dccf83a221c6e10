// A new pseudo-terminal as a serial line (PCSIM_LINE<n>=pty[:<link>]): the caller's
// program (a terminal program, a test) opens its other side, the slave. Raw, so that the
// bytes pass unchanged both ways. As a board answers a call before it starts a door, the
// machine waits for the slave to be opened before the program starts; carrier then stays up
// while the slave is held open and drops for good when the last holder closes it, as a
// modem hangs up.
#pragma once

#include <memory>
#include <string>

#include "pc/host/lines/connection.h"

// Opens the pseudo-terminal; with `link` makes that symbolic link to its slave (replacing
// an older link, never another file) and removes it at the end, without one says the
// slave's path on standard error after `label` ("PCSIM_LINE1"); then waits until the slave
// is opened. Null with the reason in `error`.
std::unique_ptr<HostConnection> HostOpenPty(const std::string& link, const std::string& label,
                                            std::string* error);
