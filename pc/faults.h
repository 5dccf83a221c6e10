// Hardware faults (division by zero and the like) as the platform reports them.
#pragma once

#include <stdint.h>

namespace PcFault {
constexpr uint8_t DivisionByZero = 200;
constexpr uint8_t StackOverflow = 202;
constexpr uint8_t BadPointer = 204;
constexpr uint8_t BadFloatingPoint = 207;
}  // namespace PcFault

// Called with the run-time error number of the fault; it must not return.
using PcFaultHandler = void (*)(uint8_t errorNumber);

void PcSetFaultHandler(PcFaultHandler handler);
