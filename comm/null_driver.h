// The null driver: the table's filler when no driver is installed. Every slot but the
// raise step (19) sets PortStatus to NoDriver and, where it returns a value, gives false
// or 0; no port is ever opened.
#pragma once

void InstallNullDriver();
