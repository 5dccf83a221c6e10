// The help screen: the header box, the long description for "-?", the syntax line.
#pragma once

#include <stdint.h>

#include "converter/output_sink.h"
#include "runtime/short_string.h"

constexpr uint8_t kHelpExitLevel = 255;

// Help is wanted with fewer than three arguments, or "-?" or "/?" as the first.
bool HelpWanted(uint16_t argumentCount, const ShortStringBase& firstArgument);

// Turns ANSI on and shows the help; the long form only when the first argument is "-?".
void ShowHelpScreen(const ShortStringBase& firstArgument, const OutputSink& sink);
