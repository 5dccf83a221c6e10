// The local screen: text passed through the local ANSI interpreter.
#pragma once

#include "runtime/short_string.h"

void WriteLocal(const ShortStringBase& text);
