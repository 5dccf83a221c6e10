// Opening a host file that may be a pipe without waiting for the other end.
#pragma once

#include <string>

// open(2) of `path` with `flags` (O_NONBLOCK added), so that a pipe with nobody at the
// other end does not hang the open; the descriptor then blocks as usual. Returns -1 with
// errno set as the open left it.
int HostOpenWithoutWaiting(const std::string& path, int flags);
