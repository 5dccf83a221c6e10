// The telnet protocol, one byte at a time.
#include "pc/host/lines/telnet_protocol.h"

namespace {

// The options this side uses, and those it lets the caller use.
constexpr uint8_t kLocalOffers[] = {TelnetOption::Binary, TelnetOption::SuppressGoAhead,
                                    TelnetOption::Echo};
constexpr uint8_t kRemoteOffers[] = {TelnetOption::Binary, TelnetOption::SuppressGoAhead};

template <size_t N>
constexpr bool Offered(const uint8_t (&offers)[N], uint8_t option) {
  for (uint8_t offer : offers)
    if (offer == option) return true;
  return false;
}

void AppendCommand(uint8_t verb, uint8_t option, std::vector<uint8_t>* wire) {
  wire->insert(wire->end(), {TelnetCommand::Iac, verb, option});
}

// The caller's WILL or DO (`on`), WONT or DONT for one side of an option. A reply goes out
// only for a change of state that this side did not ask for: `yes` to agree to turning the
// option on, `no` to refuse that or to confirm turning it off. The answer to an offer of
// this side's gets none.
void Negotiate(TelnetOptionState* state, bool on, bool agreed, uint8_t option, uint8_t yes,
               uint8_t no, std::vector<uint8_t>* wire) {
  switch (*state) {
    case TelnetOptionState::No:
      if (!on) return;
      if (agreed) *state = TelnetOptionState::Yes;
      AppendCommand(agreed ? yes : no, option, wire);
      return;
    case TelnetOptionState::Yes:
      if (on) return;
      *state = TelnetOptionState::No;
      AppendCommand(no, option, wire);
      return;
    case TelnetOptionState::WantYes:  // the answer to this side's offer
      *state = on ? TelnetOptionState::Yes : TelnetOptionState::No;
      return;
  }
}

}  // namespace

void TelnetProtocol::Greet(std::vector<uint8_t>* wire) {
  for (uint8_t option : kLocalOffers) {
    local_[option] = TelnetOptionState::WantYes;
    AppendCommand(TelnetCommand::Will, option, wire);
  }
  for (uint8_t option : kRemoteOffers) {
    remote_[option] = TelnetOptionState::WantYes;
    AppendCommand(TelnetCommand::Do, option, wire);
  }
}

bool TelnetProtocol::Receive(uint8_t byte, uint8_t* data, std::vector<uint8_t>* wire) {
  switch (state_) {
    case State::Data:
      if (byte == TelnetCommand::Iac) {
        state_ = State::AfterIac;
        return false;
      }
      return ReceiveData(byte, data);
    case State::AfterCr:
      // CR NUL and CR LF are the caller's carriage return, whose CR has gone to the port.
      state_ = State::Data;
      if (byte == TelnetNvt::Nul || byte == TelnetNvt::Lf) return false;
      return Receive(byte, data, wire);
    case State::AfterIac:
      state_ = State::Data;
      if (byte == TelnetCommand::Iac) {
        *data = byte;
        return true;
      }
      if (byte >= TelnetCommand::Will) {
        verb_ = byte;
        state_ = State::Option;
      } else if (byte == TelnetCommand::Sb) {
        subBytes_ = 0;
        state_ = State::Sub;
      }
      // Any other command (no operation, go ahead, break, are you there, ...) means
      // nothing to a serial line and is dropped.
      return false;
    case State::Option:
      state_ = State::Data;
      Command(verb_, byte, wire);
      return false;
    case State::Sub:
      if (byte == TelnetCommand::Iac)
        state_ = State::SubIac;
      else
        SkipSubByte();
      return false;
    case State::SubIac:
      if (byte == TelnetCommand::Se) {
        state_ = State::Data;
      } else if (byte == TelnetCommand::Iac) {
        state_ = State::Sub;  // a doubled FFh inside it
        SkipSubByte();
      } else {
        // A command that ends the subnegotiation without its SE.
        state_ = State::AfterIac;
        return Receive(byte, data, wire);
      }
      return false;
  }
  return false;
}

void TelnetProtocol::SkipSubByte() {
  if (++subBytes_ > kTelnetSubnegotiationLimit) state_ = State::Data;
}

bool TelnetProtocol::ReceiveData(uint8_t byte, uint8_t* data) {
  if (byte == TelnetNvt::Cr && remote_[TelnetOption::Binary] != TelnetOptionState::Yes)
    state_ = State::AfterCr;
  *data = byte;
  return true;
}

void TelnetProtocol::Send(uint8_t byte, std::vector<uint8_t>* wire) {
  if (sentCr_ && byte != TelnetNvt::Lf) wire->push_back(TelnetNvt::Nul);
  if (byte == TelnetCommand::Iac) wire->push_back(TelnetCommand::Iac);
  wire->push_back(byte);
  sentCr_ = byte == TelnetNvt::Cr && local_[TelnetOption::Binary] != TelnetOptionState::Yes;
}

void TelnetProtocol::Command(uint8_t verb, uint8_t option, std::vector<uint8_t>* wire) {
  const bool on = verb == TelnetCommand::Will || verb == TelnetCommand::Do;
  if (verb == TelnetCommand::Will || verb == TelnetCommand::Wont)
    Negotiate(&remote_[option], on, Offered(kRemoteOffers, option), option, TelnetCommand::Do,
              TelnetCommand::Dont, wire);
  else
    Negotiate(&local_[option], on, Offered(kLocalOffers, option), option, TelnetCommand::Will,
              TelnetCommand::Wont, wire);
}
