// Telnet streams taken apart into data and commands, however they are cut.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "link/rfc2217/Rfc2217Session.h"
#include "link/rfc2217/Telnet.h"
#include "link/rfc2217/TelnetReader.h"

namespace zelvan {
namespace {

using namespace telnet;
using namespace std::string_literals;

// Commands as text, for comparing: "DO 44", "SB 44 65 00 00 25 80".
std::string Show(const std::vector<TelnetCommand>& commands) {
  std::string out;
  for (const TelnetCommand& c : commands) {
    if (!out.empty()) out += "; ";
    const char* verb = c.verb == kDo ? "DO" : c.verb == kDont ? "DONT" : c.verb == kWill ? "WILL"
                     : c.verb == kWont ? "WONT" : "SB";
    out += std::string(verb) + " " + std::to_string(c.option);
    char hex[4];
    for (int i = 0; i < c.subLength; ++i) {
      std::snprintf(hex, sizeof hex, " %02X", c.sub[static_cast<size_t>(i)]);
      out += hex;
    }
  }
  return out;
}

struct Taken {
  std::string data;
  std::string commands;
};

// Fed `piece` bytes at a time.
Taken Feed(const std::string& stream, size_t piece) {
  TelnetReader reader;
  std::vector<TelnetCommand> commands;
  Taken taken;
  for (size_t at = 0; at < stream.size(); at += piece) {
    std::string part = stream.substr(at, piece);
    auto* bytes = reinterpret_cast<uint8_t*>(part.data());
    const int32_t n = reader.Feed(bytes, static_cast<int32_t>(part.size()), commands);
    taken.data.append(part.data(), static_cast<size_t>(n));
  }
  taken.commands = Show(commands);
  return taken;
}

TEST(TelnetReaderTest, DataAndCommandsComeApartWhereverTheStreamIsCut) {
  const struct {
    std::string stream;
    std::string data;
    std::string commands;
  } cases[] = {
      {"~2001\r", "~2001\r", ""},
      {"a\xff\xff" "b", "a\xff" "b", ""},
      {"\xff\xfd\x2c" "x\xff\xfb\x00"s, "x", "DO 44; WILL 0"},
      {"\xff\xfa\x2c\x65\x00\x00\x25\x80\xff\xf0" "ok"s, "ok", "SB 44 65 00 00 25 80"},
      {"\xff\xfa\x2c\x65\x00\x00\x00\xff\xff\xff\xf0"s, "", "SB 44 65 00 00 00 FF"},  // 255 baud
      {"a\xff\xf1" "b\xff\xf9" "c", "abc", ""},  // NOP and GA carry nothing
      {"\xff\xfa\x2c\x01\xff\x01" "after", "after", ""},  // IAC and not SE: the broken one is dropped
      {std::string("\xff\xfa\x2c") + std::string(40, 'x') + "\xff\xf0" "z", "z",
       "SB 44" + [] { std::string s; for (int i = 0; i < TelnetCommand::kMaxSub; ++i) s += " 78"; return s; }()},
  };
  for (const auto& c : cases) {
    for (size_t piece : {size_t{1}, size_t{2}, size_t{3}, c.stream.size()}) {
      const Taken taken = Feed(c.stream, piece);
      EXPECT_EQ(taken.data, c.data) << "piece " << piece;
      EXPECT_EQ(taken.commands, c.commands) << "piece " << piece;
    }
  }
}

std::string Answer(Rfc2217Session& session, uint8_t verb, uint8_t option) {
  TelnetCommand c;
  c.verb = verb;
  c.option = option;
  std::vector<uint8_t> reply;
  session.Take(c, reply);
  return std::string(reply.begin(), reply.end());
}

TEST(Rfc2217SessionTest, OnlyAChangeIsAnsweredSoTwoEndsNeverLoop) {
  Rfc2217Session session(9600);
  EXPECT_EQ(Answer(session, kDo, kBinary), "");  // what we asked for, agreed
  EXPECT_EQ(Answer(session, kDo, kBinary), "");
  EXPECT_EQ(Answer(session, kDo, 24), "\xff\xfc\x18");  // terminal type: WONT
  EXPECT_EQ(Answer(session, kWill, 1), "\xff\xfe\x01");  // echo: DONT
  EXPECT_EQ(Answer(session, kDo, kSuppressGoAhead), "");
  EXPECT_EQ(Answer(session, kDont, kSuppressGoAhead), "\xff\xfc\x03");  // was on: WONT once
  EXPECT_EQ(Answer(session, kDont, kSuppressGoAhead), "");
  EXPECT_EQ(Answer(session, kDo, kSuppressGoAhead), "\xff\xfb\x03");  // asked again: WILL
  EXPECT_EQ(session.State(), Rfc2217Session::Stage::kAsking);

  // The com-port option agreed: the line settings go out, 0xFF in the rate doubled.
  Rfc2217Session slow(255);
  const std::string sent = Answer(slow, kDo, kComPort);
  EXPECT_EQ(sent, "\xff\xfa\x2c\x01\x00\x00\x00\xff\xff\xff\xf0"
                  "\xff\xfa\x2c\x02\x08\xff\xf0"
                  "\xff\xfa\x2c\x03\x01\xff\xf0"
                  "\xff\xfa\x2c\x04\x01\xff\xf0"
                  "\xff\xfa\x2c\x05\x01\xff\xf0"s);
  EXPECT_EQ(slow.State(), Rfc2217Session::Stage::kSetting);
}

}  // namespace
}  // namespace zelvan
