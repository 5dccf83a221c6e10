// The telnet protocol of a caller's connection: any bytes from the caller give no more data
// than they hold and only well-formed replies, agreeing only to the options offered, never
// more replies than commands; and once binary transmission is agreed, what one end
// sends is what the other reads, byte for byte.
#include <vector>

#include "fuzz_support.h"
#include "pc/host/lines/telnet_protocol.h"

namespace {

bool Offered(uint8_t verb, uint8_t option) {
  if (verb == TelnetCommand::Do)
    return option == TelnetOption::Binary || option == TelnetOption::SuppressGoAhead;
  return option == TelnetOption::Binary || option == TelnetOption::SuppressGoAhead ||
         option == TelnetOption::Echo;
}

// Replies are whole commands; an agreement is to an offered option.
void CheckReplies(const std::vector<uint8_t>& replies) {
  FUZZ_CHECK(replies.size() % 3 == 0);
  for (size_t i = 0; i < replies.size(); i += 3) {
    FUZZ_CHECK(replies[i] == TelnetCommand::Iac);
    const uint8_t verb = replies[i + 1];
    FUZZ_CHECK(verb >= TelnetCommand::Will && verb <= TelnetCommand::Dont);
    if (verb == TelnetCommand::Will || verb == TelnetCommand::Do)
      FUZZ_CHECK(Offered(verb, replies[i + 2]));
  }
}

// Feeds `bytes` to `end`, returning its data; its replies go to `replies`.
std::vector<uint8_t> Feed(TelnetProtocol* end, const std::vector<uint8_t>& bytes,
                          std::vector<uint8_t>* replies) {
  std::vector<uint8_t> data;
  for (uint8_t byte : bytes) {
    uint8_t out = 0;
    if (end->Receive(byte, &out, replies)) data.push_back(out);
  }
  return data;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::vector<uint8_t> input(data, data + size);

  // The caller's bytes at a door that has greeted, then the door's replies and the
  // caller's answers back and forth, as two ends do.
  TelnetProtocol door, caller;
  std::vector<uint8_t> toCaller, toDoor;
  door.Greet(&toCaller);
  caller.Greet(&toDoor);
  std::vector<uint8_t> replies;
  FUZZ_CHECK(Feed(&door, input, &replies).size() <= input.size());
  CheckReplies(replies);
  FUZZ_CHECK(replies.size() <= input.size());
  toCaller.insert(toCaller.end(), replies.begin(), replies.end());
  // A caller that turns an option on and off without waiting for the answers (as the
  // input may) can keep two ends answering each other, but neither ever sends more than
  // it was sent.
  for (int round = 0; round < 8 && (!toCaller.empty() || !toDoor.empty()); ++round) {
    std::vector<uint8_t> nextCaller, nextDoor;
    Feed(&door, toDoor, &nextCaller);
    Feed(&caller, toCaller, &nextDoor);
    CheckReplies(nextCaller);
    FUZZ_CHECK(nextCaller.size() <= toDoor.size() && nextDoor.size() <= toCaller.size());
    toCaller.swap(nextCaller);
    toDoor.swap(nextDoor);
  }

  // With binary transmission agreed both ways, the input sent one way reads back whole.
  TelnetProtocol sender, receiver;
  std::vector<uint8_t> ignored, wire;
  Feed(&sender, {TelnetCommand::Iac, TelnetCommand::Do, TelnetOption::Binary}, &ignored);
  Feed(&receiver, {TelnetCommand::Iac, TelnetCommand::Will, TelnetOption::Binary}, &ignored);
  for (uint8_t byte : input) sender.Send(byte, &wire);
  replies.clear();
  FUZZ_CHECK(Feed(&receiver, wire, &replies) == input);
  FUZZ_CHECK(replies.empty());
  return 0;
}
