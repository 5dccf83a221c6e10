// The pipe and @X colour-code passes: with ANSI on or off, in texts of any capacity, the
// result stays within the text's capacity, and a text without the pass's marker is left
// as it was.
#include <cstring>

#include "door/colour_codes.h"
#include "door/door_state.h"
#include "fuzz_support.h"

namespace {

template <uint8_t N>
void Check(const String255& source, bool pipe) {
  ShortString<N> text(source);
  const ShortString<N> before(text);
  if (pipe)
    ReplacePipeCodes(text);
  else
    ReplaceAtCodes(text);
  FUZZ_CHECK(text.Length() <= N);
  const char marker = pipe ? '|' : '@';
  if (std::memchr(before.Data(), marker, before.Length()) == nullptr)
    FUZZ_CHECK(text.Equals(before));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzInput input{data, size};
  const uint8_t flags = input.Byte();
  DoorState.AnsiEnabled = (flags & 1) != 0;
  // The BBS colours of the node configuration, which codes 51 to 54 insert.
  std::memset(DoorState.Config.bytes, 0, sizeof DoorState.Config.bytes);
  const String255 colour = input.Text();
  const TextField colours[] = {Config::BbsColour1, Config::BbsColour2, Config::BbsColour3,
                               Config::BbsColour4, Config::BbsColour5, Config::BbsColour6};
  for (const TextField& field : colours) {
    DoorState.Config.bytes[field.offset] = colour.Length();  // may exceed the field: cut
    std::memcpy(DoorState.Config.bytes + field.offset + 1, colour.Data(),
                colour.Length() < field.capacity ? colour.Length() : field.capacity);
  }
  const String255 text = input.Rest();
  const bool pipe = (flags & 2) != 0;
  Check<255>(text, pipe);
  Check<80>(text, pipe);
  Check<12>(text, pipe);
  return 0;
}
