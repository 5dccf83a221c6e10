// @-macros (USERNAME@ ...), replaced in place by data of the caller, the board and the clock.
#pragma once

#include "runtime/short_string.h"

void ReplaceMacros(ShortStringBase& text);
