// Port names as the port box and --port take them, read without opening.
#include <gtest/gtest.h>

#include "link/MakePortLink.h"
#include "link/PortName.h"
#include "link/rfc2217/Rfc2217Link.h"
#include "link/serial/SerialLink.h"
#include "link/tcp/TcpLink.h"

namespace zelvan {
namespace {

TEST(PortNameTest, SerialNamesMapToDevicesAndNetworkNamesToHostAndPort) {
  const struct {
    const char* name;
    PortKind kind;
    const char* deviceOrHost;
    uint16_t port;
  } cases[] = {
      {"COM1", PortKind::kSerial, "/dev/ttyS0", 0},
      {"com10", PortKind::kSerial, "/dev/ttyS9", 0},
      {"COM0", PortKind::kSerial, "/dev/COM0", 0},
      {"ttyUSB0", PortKind::kSerial, "/dev/ttyUSB0", 0},
      {"/dev/serial/by-id/usb-FTDI-if00", PortKind::kSerial, "/dev/serial/by-id/usb-FTDI-if00", 0},
      {"./port", PortKind::kSerial, "./port", 0},
      {"tcp://192.168.1.50:4001", PortKind::kTcp, "192.168.1.50", 4001},
      {"socket://moxa-7.plant.local:950", PortKind::kTcp, "moxa-7.plant.local", 950},
      {"TCP://host:1", PortKind::kTcp, "host", 1},
      {"rfc2217://127.0.0.1:65535", PortKind::kRfc2217, "127.0.0.1", 65535},
      {"rfc2217://[::1]:2217", PortKind::kRfc2217, "::1", 2217},
      {"tcp://[fe80::1%eth0]:23", PortKind::kTcp, "fe80::1%eth0", 23},
  };
  for (const auto& c : cases) {
    const ParsedPortName parsed = PortName::Parse(c.name);
    ASSERT_TRUE(parsed.result.Opened()) << c.name << ": " << parsed.result.reason;
    EXPECT_EQ(parsed.address.kind, c.kind) << c.name;
    const std::string& got = c.kind == PortKind::kSerial ? parsed.address.device : parsed.address.host;
    EXPECT_EQ(got, c.deviceOrHost) << c.name;
    EXPECT_EQ(parsed.address.port, c.port) << c.name;
  }
}

TEST(PortNameTest, NetworkNamesThatSayNothingUsableAreBadAddressesWithTheReason) {
  const struct {
    const char* name;
    const char* reasonHas;
  } cases[] = {
      {"tcp://host", "no :PORT"},
      {"tcp://:4001", "no host"},
      {"tcp://host:0", "1 to 65535"},
      {"tcp://host:65536", "1 to 65535"},
      {"tcp://host:40x1", "'40x1'"},
      {"tcp://host:", "1 to 65535"},
      {"tcp://::1:4001", "brackets"},
      {"rfc2217://[::1:4001", "']'"},
      {"rfc2217://[::1]4001", "no :PORT"},
      {"tcp://ho st:1", "not a host"},
      {"udp://host:4001", "no such kind of port"},
  };
  for (const auto& c : cases) {
    const ParsedPortName parsed = PortName::Parse(c.name);
    EXPECT_EQ(parsed.result.error, OpenError::kBadAddress) << c.name;
    EXPECT_NE(parsed.result.reason.find(c.reasonHas), std::string::npos) << c.name << ": " << parsed.result.reason;
    EXPECT_NE(parsed.result.reason.find(c.name), std::string::npos) << "the reason names what was typed";
  }
  EXPECT_EQ(PortName::Parse("").result.error, OpenError::kNoSuchPort);
}

TEST(PortNameTest, TheFactoryGivesEachKindItsLinkAndABadNetworkNameOneThatSaysWhy) {
  RxRingBuffer rx;
  EXPECT_NE(dynamic_cast<SerialLink*>(MakePortLink("COM1", rx).get()), nullptr);
  EXPECT_NE(dynamic_cast<SerialLink*>(MakePortLink("/dev/pts/3", rx).get()), nullptr);
  EXPECT_NE(dynamic_cast<Rfc2217Link*>(MakePortLink("rfc2217://h:1", rx).get()), nullptr);
  auto tcp = MakePortLink("socket://h:1", rx);
  EXPECT_NE(dynamic_cast<TcpLink*>(tcp.get()), nullptr);
  EXPECT_EQ(dynamic_cast<Rfc2217Link*>(tcp.get()), nullptr);

  auto bad = MakePortLink("tcp://nowhere", rx);
  const OpenResult opened = bad->Open("tcp://nowhere", 9600);
  EXPECT_EQ(opened.error, OpenError::kBadAddress);
  EXPECT_EQ(bad->PortName(), "tcp://nowhere");
  EXPECT_EQ(MakePortLink("udp://h:1", rx)->Open("udp://h:1", 9600).error, OpenError::kBadAddress);
}

}  // namespace
}  // namespace zelvan
