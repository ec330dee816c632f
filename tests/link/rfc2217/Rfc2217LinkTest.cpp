// The RFC 2217 link against a Telnet server the test scripts: one that
// agrees and sets its line, one that refuses, one that never answers, one
// that sets another rate; 0xFF and Telnet commands among the data.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "support/PtyPair.h"
#include "support/TcpServerEnd.h"
#include "link/rfc2217/Rfc2217Link.h"
#include "link/rfc2217/Telnet.h"
#include "link/rfc2217/TelnetReader.h"
#include "protocol/FrameEnd.h"

namespace zelvan {
namespace {

using namespace telnet;
using namespace std::string_literals;
using test::TcpServerEnd;
using test::WaitUntil;

std::string Bytes(std::initializer_list<uint8_t> b) { return std::string(b.begin(), b.end()); }

// What the client sent, taken apart as the server's own reader would.
struct Heard {
  std::string data;
  std::vector<TelnetCommand> commands;
  bool Has(uint8_t verb, uint8_t option) const {
    for (const TelnetCommand& c : commands) {
      if (c.verb == verb && c.option == option) return true;
    }
    return false;
  }
  int Subs() const {
    int n = 0;
    for (const TelnetCommand& c : commands) n += c.verb == kSb ? 1 : 0;
    return n;
  }
  // The value of the client's com-port setting `what`, as one number.
  int64_t Setting(uint8_t what) const {
    for (const TelnetCommand& c : commands) {
      if (c.verb != kSb || c.option != kComPort || c.subLength < 2 || c.sub[0] != what) continue;
      int64_t v = 0;
      for (int i = 1; i < c.subLength; ++i) v = v << 8 | c.sub[static_cast<size_t>(i)];
      return v;
    }
    return -1;
  }
};

// Reads what the client sends until `done` holds or 3 s pass.
class TelnetEar {
 public:
  explicit TelnetEar(TcpServerEnd& server) : server_(server) {}
  bool ListenUntil(const std::function<bool(const Heard&)>& done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (!done(heard_)) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::string got = server_.ReadSome(50);
      auto* bytes = reinterpret_cast<uint8_t*>(got.data());
      const int32_t n = reader_.Feed(bytes, static_cast<int32_t>(got.size()), heard_.commands);
      heard_.data.append(got.data(), static_cast<size_t>(n));
    }
    return true;
  }
  const Heard& heard() const { return heard_; }

 private:
  TcpServerEnd& server_;
  TelnetReader reader_;
  Heard heard_;
};

std::string ServerSetting(uint8_t what, std::string value) {
  std::string escaped;
  for (char c : value) {
    escaped.push_back(c);
    if (static_cast<uint8_t>(c) == kIac) escaped.push_back(c);
  }
  return Bytes({kIac, kSb, kComPort, static_cast<uint8_t>(kServerOffset + what)}) + escaped + Bytes({kIac, kSe});
}

std::string Rate32(int64_t baud) {
  return Bytes({static_cast<uint8_t>(baud >> 24), static_cast<uint8_t>(baud >> 16),
                static_cast<uint8_t>(baud >> 8), static_cast<uint8_t>(baud)});
}

enum class Server { kAgrees, kRefuses, kSilent, kNeverConfirms, kSetsAnotherRate, kHangsUp };

// Plays the server's side of the negotiation; returns what it heard.
Heard Negotiate(TcpServerEnd& server, Server how, int64_t setRate = -1) {
  Heard none;
  if (!server.Accept()) return none;
  TelnetEar ear(server);
  if (!ear.ListenUntil([](const Heard& h) { return h.Has(kWill, kComPort); })) return ear.heard();
  switch (how) {
    case Server::kSilent: return ear.heard();
    case Server::kHangsUp: server.CloseClient(); return ear.heard();
    case Server::kRefuses: server.Write(Bytes({kIac, kDont, kComPort})); return ear.heard();
    default: break;
  }
  // As ser2net does: agree, and offer binary and no go-aheads itself.
  server.Write(Bytes({kIac, kDo, kComPort, kIac, kWill, kBinary, kIac, kDo, kBinary, kIac, kWill,
                      kSuppressGoAhead}));
  if (!ear.ListenUntil([](const Heard& h) { return h.Subs() >= 5; }) || how == Server::kNeverConfirms) {
    return ear.heard();
  }
  const Heard& h = ear.heard();
  server.Write(ServerSetting(kSetBaudRate, Rate32(setRate >= 0 ? setRate : h.Setting(kSetBaudRate))) +
               ServerSetting(kSetDataSize, Bytes({8})) + ServerSetting(kSetParity, Bytes({kParityNone})) +
               ServerSetting(kSetStopSize, Bytes({kStopOne})) +
               ServerSetting(kSetControl, Bytes({kNoFlowControl})));
  return ear.heard();
}

class Rfc2217LinkTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(server.Ok()); }
  // Opens while the server plays `how`; the server's hearing in `heard`.
  OpenResult OpenWith(Server how, int baud, int64_t setRate = -1) {
    link.ReadToward(&FrameCharsToGo);  // as the console has it
    std::thread script([&] { heard = Negotiate(server, how, setRate); });
    const OpenResult opened = link.Open(server.Name("rfc2217"), baud);
    script.join();
    return opened;
  }
  TcpServerEnd server;
  RxRingBuffer rx;
  Rfc2217Link link{rx, NetworkTimes{3000, 300}};
  Heard heard;
};

TEST_F(Rfc2217LinkTest, AnAgreeingServerHasItsLineSetToTheRateAnd8N1) {
  for (int baud : {9600, 255, 115200}) {  // 255: an 0xFF inside the setting, doubled
    const OpenResult opened = OpenWith(Server::kAgrees, baud);
    ASSERT_TRUE(opened.Opened()) << baud << ": " << opened.reason;
    EXPECT_EQ(heard.Setting(kSetBaudRate), baud);
    EXPECT_EQ(heard.Setting(kSetDataSize), 8);
    EXPECT_EQ(heard.Setting(kSetParity), kParityNone);
    EXPECT_EQ(heard.Setting(kSetStopSize), kStopOne);
    EXPECT_EQ(heard.Setting(kSetControl), kNoFlowControl);
    EXPECT_TRUE(heard.Has(kWill, kBinary) && heard.Has(kDo, kBinary)) << "0x0D and 0xFF must pass as data";
    EXPECT_EQ(link.Rate(), baud);
    link.Close();
    server.CloseClient();
  }
}

TEST_F(Rfc2217LinkTest, AServerThatRefusesIgnoresOrSetsOtherwiseFailsTheOpenWithTheCause) {
  const struct {
    Server how;
    OpenError cause;
    const char* reasonHas;
  } cases[] = {
      {Server::kRefuses, OpenError::kNegotiation, "refuses"},
      {Server::kSilent, OpenError::kNegotiation, "no answer"},
      {Server::kNeverConfirms, OpenError::kNegotiation, "did not confirm"},
      {Server::kSetsAnotherRate, OpenError::kBadRate, "set 4800 baud, not 9600"},
      {Server::kHangsUp, OpenError::kNegotiation, "closed the connection"},
  };
  for (const auto& c : cases) {
    const OpenResult opened = OpenWith(c.how, 9600, 4800);
    EXPECT_EQ(opened.error, c.cause) << c.reasonHas;
    EXPECT_NE(opened.reason.find(c.reasonHas), std::string::npos) << opened.reason;
    EXPECT_FALSE(link.IsOpen());
    EXPECT_TRUE(c.how == Server::kHangsUp || server.ClientClosed()) << "the connection is let go";
    server.CloseClient();
  }
}

TEST_F(Rfc2217LinkTest, OxFFIsDoubledOutAndUndoubledInAndCommandsAmongTheDataAreAnsweredAndTakenOut) {
  ASSERT_TRUE(OpenWith(Server::kAgrees, 9600).Opened());
  server.ReadSome(100);  // whatever answers the negotiation left
  for (bool readingWait : {false, true}) {
    link.ReadWhileWaiting(readingWait);
    EXPECT_EQ(link.Write(reinterpret_cast<const uint8_t*>("~\xff\r"), 3), 3);
    EXPECT_EQ(server.Read(4), "~\xff\xff\r");

    // A NOP, a request for an option we do not do, a line-state note, cut
    // where it hurts most.
    const std::string answer = "~2\xff\xff" "0\xff\xf1" "1\xff\xfd\x18" "4\xff\xfa\x2c\x6a\x10\xff\xf0" "A\r"s;
    for (size_t at = 0; at < answer.size(); at += 3) {
      server.Write(answer.substr(at, 3));
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (readingWait) {
      EXPECT_TRUE(link.WaitFor(&FrameCharsToGo, std::chrono::steady_clock::now() + std::chrono::seconds(3)));
    } else {
      ASSERT_TRUE(WaitUntil([&] { return rx.StillToCome(&FrameCharsToGo) == 0; }));
    }
    uint8_t buf[64];
    const int32_t n = rx.Read(buf, sizeof buf);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), static_cast<size_t>(n)), "~2\xff" "014A\r");
    EXPECT_EQ(server.Read(3), Bytes({kIac, kWont, 0x18}));  // terminal type: we won't
  }
  server.CloseClient();
  EXPECT_TRUE(WaitUntil([&] { return link.Lost(); }));
}

}  // namespace
}  // namespace zelvan
