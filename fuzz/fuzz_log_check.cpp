// dszcheck's check of a log: whatever the log and the arguments, every line is taken as
// the converter takes it, every text shown is UTF-8 without control bytes, a CSV row is
// one line, and the warnings are lines of text.
#include <string>
#include <vector>

#include "check_format.h"
#include "converter/log_parser.h"
#include "fuzz_support.h"
#include "log_check.h"
#include "runtime/line_reader.h"

namespace {

struct MemorySource {
  const uint8_t* data;
  size_t size;

  static uint16_t Read(void* context, uint8_t* buffer, uint16_t count, uint16_t* done) {
    MemorySource& source = *static_cast<MemorySource*>(context);
    const size_t take = source.size < count ? source.size : count;
    for (size_t i = 0; i < take; ++i) buffer[i] = source.data[i];
    source.data += take;
    source.size -= take;
    *done = static_cast<uint16_t>(take);
    return 0;
  }
};

bool HasControlBytes(const std::string& text, bool lineEndAllowed) {
  for (size_t i = 0; i < text.size(); ++i) {
    const uint8_t byte = static_cast<uint8_t>(text[i]);
    if (lineEndAllowed && byte == '\n' && i + 1 == text.size()) continue;
    if (byte < 0x20 || byte == 0x7F) return true;
  }
  return false;
}

std::string Text(const String255& text) {
  return std::string(text.Data(), text.Length());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput input{data, size};
  const dszcheck::CheckArguments arguments{Text(input.Text()), Text(input.Text()),
                                           Text(input.Text()), Text(input.Text())};
  dszcheck::LogChecker checker(arguments);
  dszcheck::CheckFormatter csv(toolcommon::OutputFormat::Csv);
  MemorySource source{input.data, input.size};
  LineReader reader;
  reader.Start(MemorySource::Read, &source);
  String255 line;
  size_t number = 0;
  while (!reader.AtEnd()) {
    reader.ReadLine(line);
    const dszcheck::CheckedLine checked = checker.Check(line, reader.LineCut());
    FUZZ_CHECK(checked.number == ++number);
    LogEntry entry;
    const bool kept = ParseLogLine(line, String255(arguments.upCode.c_str()),
                                   String255(arguments.downCode.c_str()), entry);
    FUZZ_CHECK(kept == (checked.kind != dszcheck::LineKind::Dropped));
    FUZZ_CHECK(kept ? checked.reason.empty() == (checked.kind != dszcheck::LineKind::Error)
                    : !checked.reason.empty());
    if (kept) FUZZ_CHECK(checked.bytes == entry.Bytes && checked.cpsBefore == entry.Cps);
    for (const std::string* text : {&checked.name, &checked.path, &checked.code, &checked.reason})
      FUZZ_CHECK(!HasControlBytes(*text, false));
    const std::string row = csv.Line(checked);
    FUZZ_CHECK(row.find('\n') == row.size() - 1);
  }
  FUZZ_CHECK(checker.LineCount() == number);
  for (const std::string& warning : checker.Warnings()) {
    FUZZ_CHECK(!warning.empty());
    FUZZ_CHECK(!HasControlBytes(warning, false));
  }
  return 0;
}
