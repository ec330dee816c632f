/*
 * Runs each received byte through a small state machine that either keeps it as data or builds up
 * a command in pending_. Since state_ and pending_ outlive the call, the bytes must be fed in the
 * order received, with Reset between connections.
 */
#include "link/rfc2217/TelnetReader.h"

#include "link/rfc2217/Telnet.h"

namespace zelvan {

using namespace telnet;

void TelnetReader::SubByte(uint8_t b) {
  // Bytes beyond the limit are dropped but parsing goes on, so the closing IAC SE is still found
  // and the shortened command delivered.
  if (pending_.subLength < TelnetCommand::kMaxSub) pending_.sub[pending_.subLength++] = b;
}

int32_t TelnetReader::Feed(uint8_t* bytes, int32_t n, std::vector<TelnetCommand>& commands) {
  int32_t data = 0;
  for (int32_t i = 0; i < n; ++i) {
    const uint8_t b = bytes[i];
    switch (state_) {
      case State::kData:
        if (b == kIac) {
          state_ = State::kIac;
        } else {
          // Packing in place works because `data` never passes `i`: 41 FF FF 42 (hex) becomes 41
          // FF 42, and 3 is returned.
          bytes[data++] = b;
        }
        break;
      case State::kIac:
        state_ = State::kData;
        if (b == kIac) {
          bytes[data++] = b;
        } else if (b == kWill || b == kWont || b == kDo || b == kDont) {
          pending_ = TelnetCommand{};
          pending_.verb = b;
          state_ = State::kOption;
        } else if (b == kSb) {
          // Starts from an empty command so that no bytes or length of the previous one remain.
          pending_ = TelnetCommand{};
          pending_.verb = b;
          state_ = State::kSubOption;
        }  // else NOP, GA, a data mark...: nothing to do
        break;
      case State::kOption:
        pending_.option = b;
        commands.push_back(pending_);
        state_ = State::kData;
        break;
      case State::kSubOption:
        pending_.option = b;
        state_ = State::kSub;
        break;
      case State::kSub:
        if (b == kIac) {
          state_ = State::kSubIac;
        } else {
          SubByte(b);
        }
        break;
      case State::kSubIac:
        if (b == kIac) {
          SubByte(b);
          state_ = State::kSub;
        } else {
          // IAC SE ends it; IAC and anything else is a broken one, given
          // up on rather than read into the data.
          if (b == kSe) commands.push_back(pending_);
          state_ = State::kData;
        }
        break;
    }
  }
  return data;
}

}  // namespace zelvan
