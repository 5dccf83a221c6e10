// Whole numbers in the simulated PC's configuration values and caller scripts.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string_view>

// `text` as a decimal number of one to `mostDigits` digits (at most nine, so that it fits);
// false for anything else (a sign, a blank, no digits, too many).
bool HostReadDecimal(std::string_view text, size_t mostDigits, uint32_t* value);

// `text` as a hexadecimal number of one to `mostDigits` digits in either case (at most
// eight, so that it fits); false for anything else (a prefix or suffix, a blank, no
// digits, too many).
bool HostReadHex(std::string_view text, size_t mostDigits, uint32_t* value);
