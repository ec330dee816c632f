/*
 * Keeps the state of the negotiation and works out each reply, leaving the sending to the caller.
 * The constructor marks as asked the same options that Greeting requests, so the greeting should
 * go out before the first Take. A DO for the com-port option makes TakeDo append the line settings
 * and move to kSetting; TakeSub then records the server's answers and Settle gives the verdict
 * once the needed ones are in. Both option tables are indexed directly by the option byte.
 */
#include "link/rfc2217/Rfc2217Session.h"

#include "link/rfc2217/Telnet.h"

namespace zelvan {

using namespace telnet;

namespace {

constexpr uint8_t kWanted[] = {kBinary, kSuppressGoAhead, kComPort};   // we WILL
constexpr uint8_t kAsked[] = {kBinary, kSuppressGoAhead};              // they DO

void Command(std::vector<uint8_t>& out, uint8_t verb, uint8_t option) {
  out.insert(out.end(), {kIac, verb, option});
}

void Sub(std::vector<uint8_t>& out, uint8_t command, const std::vector<uint8_t>& value) {
  out.insert(out.end(), {kIac, kSb, kComPort, command});
  // A 255 inside a value would read as the start of a command, so it is doubled: rate 65280 is 00
  // 00 FF 00 in hex and goes out as 00 00 FF FF 00.
  Rfc2217Session::Escape(value.data(), static_cast<int>(value.size()), out);
  out.insert(out.end(), {kIac, kSe});
}

}  // namespace

Rfc2217Session::Rfc2217Session(int baudRate) : baudRate_(baudRate) {
  for (uint8_t o : kWanted) ours_[o] = Side::kAsked;
  for (uint8_t o : kAsked) theirs_[o] = Side::kAsked;
}

std::vector<uint8_t> Rfc2217Session::Greeting() const {
  std::vector<uint8_t> out;
  for (uint8_t o : kWanted) Command(out, kWill, o);
  for (uint8_t o : kAsked) Command(out, kDo, o);
  return out;
}

void Rfc2217Session::Escape(const uint8_t* bytes, int n, std::vector<uint8_t>& out) {
  for (int i = 0; i < n; ++i) {
    out.push_back(bytes[i]);
    if (bytes[i] == kIac) out.push_back(kIac);
  }
}

void Rfc2217Session::Take(const TelnetCommand& command, std::vector<uint8_t>& reply) {
  switch (command.verb) {
    case kDo: TakeDo(command.option, true, reply); break;
    case kDont: TakeDo(command.option, false, reply); break;
    case kWill: TakeWill(command.option, true, reply); break;
    case kWont: TakeWill(command.option, false, reply); break;
    case kSb: TakeSub(command); break;
    default: break;
  }
}

// The server asks us to do an option (or to stop). Only a change of state
// is answered, so two ends that both ask never loop.
void Rfc2217Session::TakeDo(uint8_t option, bool yes, std::vector<uint8_t>& reply) {
  Side& side = ours_[option];
  const bool wanted = option == kBinary || option == kSuppressGoAhead || option == kComPort;
  if (yes) {
    if (!wanted) {
      Command(reply, kWont, option);
      return;
    }
    // From kAsked, the DO is the answer to our own WILL and needs no reply; only from kNo is it a
    // new request.
    if (side == Side::kNo) Command(reply, kWill, option);
    side = Side::kYes;
  } else {
    // A DONT that meets kAsked is a plain refusal of our WILL, so only an option already in force
    // is acknowledged.
    if (side == Side::kYes) Command(reply, kWont, option);
    side = Side::kNo;
  }
  if (option != kComPort) return;
  if (side == Side::kNo) {
    if (stage_ == Stage::kAsking || stage_ == Stage::kSetting) stage_ = Stage::kRefused;
  } else if (stage_ == Stage::kAsking) {
    AppendSettings(reply);
    stage_ = Stage::kSetting;
  }
}

// The server offers to do an option (or stops).
void Rfc2217Session::TakeWill(uint8_t option, bool yes, std::vector<uint8_t>& reply) {
  Side& side = theirs_[option];
  const bool wanted = option == kBinary || option == kSuppressGoAhead;
  if (yes) {
    if (!wanted) {
      Command(reply, kDont, option);
      return;
    }
    if (side == Side::kNo) Command(reply, kDo, option);
    side = Side::kYes;
  } else {
    if (side == Side::kYes) Command(reply, kDont, option);
    side = Side::kNo;
  }
}

void Rfc2217Session::AppendSettings(std::vector<uint8_t>& out) const {
  const auto b = static_cast<uint32_t>(baudRate_);
  // The rate travels as four bytes, highest first: 9600 is 0x2580 and goes out as 0, 0, 37, 128.
  Sub(out, kSetBaudRate,
      {static_cast<uint8_t>(b >> 24), static_cast<uint8_t>(b >> 16), static_cast<uint8_t>(b >> 8),
       static_cast<uint8_t>(b)});
  Sub(out, kSetDataSize, {8});
  Sub(out, kSetParity, {kParityNone});
  Sub(out, kSetStopSize, {kStopOne});
  Sub(out, kSetControl, {kNoFlowControl});
}

void Rfc2217Session::TakeSub(const TelnetCommand& command) {
  // An answer needs its command byte and at least one value byte, or value[0] below would not be
  // part of it.
  if (command.option != kComPort || command.subLength < 2) return;
  const uint8_t what = command.sub[0];
  const uint8_t* value = command.sub.data() + 1;
  // The command byte plus four rate bytes make 5; a shorter rate answer matches no branch and is
  // ignored.
  if (what == kServerOffset + kSetBaudRate && command.subLength >= 5) {
    // Widened before the shift so that a top byte of 128 or more stays positive, since a negative
    // baudSet_ means no answer yet.
    baudSet_ = static_cast<int64_t>(value[0]) << 24 | value[1] << 16 | value[2] << 8 | value[3];
  } else if (what == kServerOffset + kSetDataSize) {
    dataSizeSet_ = value[0];
  } else if (what == kServerOffset + kSetParity) {
    paritySet_ = value[0];
  } else if (what == kServerOffset + kSetStopSize) {
    stopSizeSet_ = value[0];
  }
  if (stage_ == Stage::kSetting) Settle();
}

void Rfc2217Session::Settle() {
  // The flow control answer is not among those waited for, so a server silent on it can still
  // reach kSet.
  if (baudSet_ < 0 || dataSizeSet_ < 0 || paritySet_ < 0 || stopSizeSet_ < 0) return;
  // The rate is judged first and must match exactly; if the rate and the framing both differ, the
  // stage is kWrongRate.
  if (baudSet_ != baudRate_) {
    stage_ = Stage::kWrongRate;
  } else if (dataSizeSet_ != 8 || paritySet_ != kParityNone || stopSizeSet_ != kStopOne) {
    stage_ = Stage::kWrongLine;
  } else {
    stage_ = Stage::kSet;
  }
}

std::string Rfc2217Session::Problem() const {
  if (stage_ == Stage::kWrongRate) {
    return "the server set " + std::to_string(baudSet_) + " baud, not " + std::to_string(baudRate_);
  }
  if (stage_ == Stage::kWrongLine) {
    return "the server set data size " + std::to_string(dataSizeSet_) + ", parity " +
           std::to_string(paritySet_) + ", stop size " + std::to_string(stopSizeSet_) +
           " (asked: 8, 1 none, 1 one bit)";
  }
  return "";
}

}  // namespace zelvan
