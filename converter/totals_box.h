// The five-line box of totals shown at the end of a complete run.
#pragma once

#include "converter/output_sink.h"
#include "converter/transfer_totals.h"

void ShowTotalsBox(const TransferTotals& totals, const char* protocolName, const OutputSink& sink);
