// The telnet protocol by itself: the offers at connect, the answers to the caller's
// negotiation, the caller's commands kept out of the data, the ends of line, and what the
// port's bytes become on the wire. Bytes are RFC 854's literal values, written in hex.
#include "pc/host/lines/telnet_protocol.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/pc_host/telnet_bytes.h"

namespace {

// What the caller's bytes gave: the data for the port and the replies for the wire.
struct Received {
  std::string data;
  std::string replies;
};

Received ReceiveAll(TelnetProtocol* protocol, const std::vector<uint8_t>& bytes) {
  std::vector<uint8_t> data, replies;
  for (uint8_t byte : bytes) {
    uint8_t out = 0;
    if (protocol->Receive(byte, &out, &replies)) data.push_back(out);
  }
  return {TelnetHex(data), TelnetHex(replies)};
}

std::string Greeting() {
  TelnetProtocol protocol;
  std::vector<uint8_t> wire;
  protocol.Greet(&wire);
  return TelnetHex(wire);
}

TEST(TelnetProtocolTest, GreetingOffersBinarySuppressGoAheadAndEcho) {
  // WILL BINARY, WILL SGA, WILL ECHO, DO BINARY, DO SGA.
  EXPECT_EQ(Greeting(), "FF FB 00 FF FB 03 FF FB 01 FF FD 00 FF FD 03");
}

TEST(TelnetProtocolTest, AnswersOnlyChangesOfState) {
  struct Row {
    const char* name;
    const char* caller;   // what the caller sends after the greeting
    const char* replies;  // what goes back
  };
  const Row rows[] = {
      {"the answers to the offers", "FF FD 00 FF FD 03 FF FD 01 FF FB 00 FF FB 03", ""},
      {"an answer repeated", "FF FD 00 FF FD 00 FF FB 03 FF FB 03", ""},
      {"the offers refused", "FF FE 00 FF FE 01 FF FC 00 FF FC 03", ""},
      {"a refused offer asked for later", "FF FC 00 FF FB 00 FF FB 00", "FF FD 00"},
      {"terminal type refused", "FF FD 18", "FF FC 18"},
      {"window size refused", "FF FB 1F", "FF FE 1F"},
      {"the caller's own echo refused", "FF FB 01", "FF FE 01"},
      {"each request refused", "FF FD 18 FF FD 18", "FF FC 18 FF FC 18"},
      {"a refused option turned off", "FF FC 1F FF FE 18", ""},
      {"echo turned off and on", "FF FD 01 FF FE 01 FF FE 01 FF FD 01", "FF FC 01 FF FB 01"},
      {"binary turned off by the caller", "FF FB 00 FF FC 00", "FF FE 00"},
      {"an unknown option", "FF FD C8 FF FB FF", "FF FC C8 FF FE FF"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TelnetProtocol protocol;
    std::vector<uint8_t> wire;
    protocol.Greet(&wire);
    const Received got = ReceiveAll(&protocol, TelnetBytes(row.caller));
    EXPECT_EQ(got.replies, row.replies);
    EXPECT_EQ(got.data, "");
  }
}

TEST(TelnetProtocolTest, OptionStatesFollowTheAnswers) {
  TelnetProtocol protocol;
  std::vector<uint8_t> wire;
  protocol.Greet(&wire);
  EXPECT_EQ(protocol.Local(0x00), TelnetOptionState::WantYes);
  ReceiveAll(&protocol, TelnetBytes("FF FD 00 FF FE 01 FF FB 03 FF FD 18"));
  EXPECT_EQ(protocol.Local(0x00), TelnetOptionState::Yes);
  EXPECT_EQ(protocol.Local(0x01), TelnetOptionState::No);
  EXPECT_EQ(protocol.Remote(0x03), TelnetOptionState::Yes);
  EXPECT_EQ(protocol.Remote(0x00), TelnetOptionState::WantYes);
  EXPECT_EQ(protocol.Local(0x18), TelnetOptionState::No);
}

// Two ends that both greet and both refuse what the other offers beyond their own
// settle: the exchange ends, with binary and suppress-go-ahead on both ways.
TEST(TelnetProtocolTest, TwoEndsSettleWithoutALoop) {
  TelnetProtocol a, b;
  std::vector<uint8_t> toB, toA;
  a.Greet(&toB);
  b.Greet(&toA);
  int rounds = 0;
  while ((!toA.empty() || !toB.empty()) && rounds < 10) {
    std::vector<uint8_t> nextA, nextB;
    uint8_t data = 0;
    for (uint8_t byte : toA) EXPECT_FALSE(a.Receive(byte, &data, &nextB));
    for (uint8_t byte : toB) EXPECT_FALSE(b.Receive(byte, &data, &nextA));
    toA.swap(nextA);
    toB.swap(nextB);
    ++rounds;
  }
  EXPECT_LE(rounds, 2);
  for (const TelnetProtocol* end : {&a, &b}) {
    EXPECT_EQ(end->Local(0x00), TelnetOptionState::Yes);
    EXPECT_EQ(end->Remote(0x00), TelnetOptionState::Yes);
    EXPECT_EQ(end->Local(0x03), TelnetOptionState::Yes);
    EXPECT_EQ(end->Remote(0x03), TelnetOptionState::Yes);
    EXPECT_EQ(end->Local(0x01), TelnetOptionState::No);  // each refuses the other's echo
  }
}

TEST(TelnetProtocolTest, CommandsStayOutOfTheData) {
  // A subnegotiation of the longest content: the option byte and the rest.
  std::string longSub = "FF FA 18";
  for (size_t i = 1; i < kTelnetSubnegotiationLimit; ++i) longSub += " 61";
  struct Row {
    std::string name;
    std::string caller;
    const char* data;
    const char* replies;
  };
  const Row rows[] = {
      {"plain bytes", "41 42 00 7F 80", "41 42 00 7F 80", ""},
      {"a doubled FFh is one data byte", "41 FF FF FF FF 42", "41 FF FF 42", ""},
      {"other commands are dropped", "FF F1 41 FF F9 FF F6 FF F3 FF F0 42 FF 20 43", "41 42 43",
       ""},
      {"a subnegotiation is skipped", "41 FF FA 18 00 78 74 65 72 6D FF F0 42", "41 42", ""},
      {"a doubled FFh inside one", "FF FA 18 FF FF 61 FF FF FF F0 42", "42", ""},
      {"one ended by a command", "FF FA 18 61 FF FD 18 42", "42", "FF FC 18"},
      {"one at the limit", longSub + " FF F0 42", "42", ""},
      {"one past the limit is given up", longSub + " 61 61 62", "61 62", ""},
      {"negotiation between data", "41 FF FB 1F 42 FF FD 18 43", "41 42 43", "FF FE 1F FF FC 18"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    TelnetProtocol protocol;
    const Received got = ReceiveAll(&protocol, TelnetBytes(row.caller.c_str()));
    EXPECT_EQ(got.data, row.data);
    EXPECT_EQ(got.replies, row.replies);
  }
}

TEST(TelnetProtocolTest, CallersEndOfLineIsACarriageReturn) {
  struct Row {
    const char* caller;
    const char* text;    // as a caller that does not send binary
    const char* binary;  // after the caller's WILL BINARY
  };
  const Row rows[] = {
      {"0D 00 41", "0D 41", "0D 00 41"},
      {"0D 0A 41", "0D 41", "0D 0A 41"},
      {"0D 41 00 0A", "0D 41 00 0A", "0D 41 00 0A"},
      {"0D 0D 0A 0D 00", "0D 0D 0D", "0D 0D 0A 0D 00"},
      {"0D FF FF 0A", "0D FF 0A", "0D FF 0A"},
      {"0D FF F1 00", "0D 00", "0D 00"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.caller);
    TelnetProtocol text;
    EXPECT_EQ(ReceiveAll(&text, TelnetBytes(row.caller)).data, row.text);
    TelnetProtocol binary;
    EXPECT_EQ(ReceiveAll(&binary, TelnetBytes("FF FB 00")).replies, "FF FD 00");
    EXPECT_EQ(ReceiveAll(&binary, TelnetBytes(row.caller)).data, row.binary);
  }
}

TEST(TelnetProtocolTest, PortBytesOnTheWire) {
  struct Row {
    const char* port;
    const char* text;    // before binary transmission is agreed
    const char* binary;  // after the caller's DO BINARY
  };
  const Row rows[] = {
      {"41 FF 42 FF FF", "41 FF FF 42 FF FF FF FF", "41 FF FF 42 FF FF FF FF"},
      {"0D 0A 41", "0D 0A 41", "0D 0A 41"},
      {"0D 41 0D 0D 0A", "0D 00 41 0D 00 0D 0A", "0D 41 0D 0D 0A"},
      {"0D FF", "0D 00 FF FF", "0D FF FF"},
      {"00 0A 0D", "00 0A 0D", "00 0A 0D"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.port);
    TelnetProtocol text, binary;
    std::vector<uint8_t> textWire, binaryWire, replies;
    ReceiveAll(&binary, TelnetBytes("FF FD 00"));
    for (uint8_t byte : TelnetBytes(row.port)) {
      text.Send(byte, &textWire);
      binary.Send(byte, &binaryWire);
    }
    EXPECT_EQ(TelnetHex(textWire), row.text);
    EXPECT_EQ(TelnetHex(binaryWire), row.binary);
  }
}

}  // namespace
