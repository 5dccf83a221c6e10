// The program's environment variables.
#pragma once

#include "runtime/short_string.h"

// The value of variable `name` (NUL-terminated), cut to 255 characters; "" when unset.
String255 GetEnv(const char* name);
