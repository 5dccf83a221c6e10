// Field values of host records as command-line texts. Texts are code page 437 bytes;
// on the command line and in listings a byte outside printable ASCII is written \xNN and
// ESC \e. A backslash stands for itself (C:\PCE\) unless it begins \e, \xNN or \\ (one
// backslash).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host_field_table.h"

namespace vxhost {

// `text` as a decimal number from `low` to `high`; false (with `error`) for anything
// else. Decimal only: "010" is ten, and "0x10", "+1" or " 1" are not numbers.
bool ParseNumber(const std::string& text, long long low, long long high, long long* value,
                 std::string* error);

// Bytes of an escaped text; false (with `error`) on a bad escape.
bool Unescape(const std::string& text, std::string* bytes, std::string* error);
std::string Escape(const std::string& bytes);

// Stores `value` in `field` of `record` (at `base`, the record's first byte). False with
// `error` when the value does not fit the field.
bool SetField(std::vector<uint8_t>& record, size_t base, const HostField& field,
              const std::string& value, std::string* error);
// The field as shown: a number, or the escaped text cut to the field's capacity.
std::string FieldText(const std::vector<uint8_t>& record, size_t base, const HostField& field);

}  // namespace vxhost
