// Whole decimal numbers in the simulated PC's configuration values.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>

// `text` as a decimal number of one to `mostDigits` digits (at most nine, so that it fits);
// false for anything else (a sign, a blank, no digits, too many).
bool HostReadDecimal(const std::string& text, size_t mostDigits, uint32_t* value);
