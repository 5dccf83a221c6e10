// Hardware faults (division by zero and the like) as the platform reports them: by kind;
// the run time gives each kind its run-time error number.
#pragma once

#include <stdint.h>

enum class PcFault : uint8_t { DivisionByZero, StackOverflow, BadPointer, BadFloatingPoint };

// Called with the kind of the fault; it must not return.
using PcFaultHandler = void (*)(PcFault kind);

void PcSetFaultHandler(PcFaultHandler handler);
