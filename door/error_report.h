// The full report of a run-time error, shown by the exit handler.
#pragma once

#include <stdint.h>

void RunTimeErrorReport();
void ErrorText(uint8_t number);
