// The four-line banner that every run past the help test shows.
#pragma once

#include "converter/output_sink.h"
#include "converter/start_clock.h"

constexpr char kVersion[] = "1.60";

void ShowBanner(const StartClock& clock, const OutputSink& sink);
