// Pipe colour codes (|07) and @X colour codes (@X1F), replaced in place.
#pragma once

#include "runtime/short_string.h"

void ReplacePipeCodes(ShortStringBase& text);
void ReplaceAtCodes(ShortStringBase& text);
