// Telnet over a connection. (Placeholder: passes bytes through unchanged.)
#include "connection.h"

std::unique_ptr<HostConnection> HostTelnetConnection(std::unique_ptr<HostConnection> inner) {
  return inner;
}
