// The trace channel, off: a stand-in until the machine's own channel is merged.
#include "host_devices.h"

void HostTrace(const char*, ...) {}
