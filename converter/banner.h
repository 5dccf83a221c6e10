// The four-line banner that every run past the help test shows.
#pragma once

#include "converter/output_sink.h"
#include "runtime/clock.h"

constexpr char kVersion[] = "1.60";

// The title line shows the run's start date and time.
void ShowBanner(const RunDate& date, const RunTime& time, const OutputSink& sink);
