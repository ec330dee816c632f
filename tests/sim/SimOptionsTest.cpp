/*
 * Checks how the simulator's command line becomes a SimOptions, by handing argument lists to
 * SimOptions::Parse and looking at the status, the options and the message. Accepted lists must
 * give kRun with the expected values, or kHelp or kVersion when those are asked for. Refused lists
 * must give kUsageError together with a message, and some cases also check the reason in it. The
 * tests are mostly tables, so a new rule usually needs just another row.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/sim/SimOptions.h"

namespace zelvan::sim {
namespace {

// Puts a program name in front, since the arguments proper start at argv[1]. The list is taken by
// value so that this doesn't touch the caller's table.
OptionsStatus ParseArgs(std::vector<const char*> args, SimOptions& out, std::string& message) {
  args.insert(args.begin(), "zelvan-sim");
  return SimOptions::Parse(static_cast<int>(args.size()), args.data(), out, message);
}

TEST(SimOptions, ReadsEveryOptionInBothSpellings) {
  SimOptions o;
  std::string message;
  // Values come both as the next argument and after '='. The seed is 2^32 - 1, the largest that
  // fits 32 bits.
  ASSERT_EQ(ParseArgs({"--address", "17", "--link=/tmp/zv", "--seed", "4294967295", "--drop", "0.25",
                       "--corrupt=1", "--delay", "150", "--noise", "0", "--split", ".5", "--silent",
                       "50,4f,0x83", "--alarms", "01,0x80,FF", "--hangup-after", "3", "--answer-as=2", "--steady", "--trace", "--jabber",
                       "--pace", "--turnaround=0"},
                      o, message),
            OptionsStatus::kRun)
      << message;
  EXPECT_EQ(o.addresses, (std::vector<uint8_t>{17}));
  EXPECT_EQ(o.linkPath, "/tmp/zv");
  EXPECT_EQ(o.seed, 4294967295u);
  EXPECT_DOUBLE_EQ(o.dropRate, 0.25);
  EXPECT_DOUBLE_EQ(o.corruptRate, 1.0);
  EXPECT_EQ(o.delayMs, 150);
  EXPECT_DOUBLE_EQ(o.splitRate, 0.5);
  // The codes are hexadecimal with or without 0x and in either case, so "50" means 0x50. The
  // address above is decimal: "17" is 17.
  EXPECT_EQ(o.silentCodes, (std::set<uint8_t>{0x50, 0x4F, 0x83}));
  EXPECT_EQ(o.alarms, (std::array<uint8_t, 3>{0x01, 0x80, 0xFF}));
  EXPECT_EQ(o.hangupAfter, 3);
  EXPECT_EQ(o.answerAs, 2);
  EXPECT_TRUE(o.steady);
  EXPECT_TRUE(o.trace);
  EXPECT_TRUE(o.jabber);
  EXPECT_TRUE(o.pace);
  EXPECT_EQ(o.turnaroundMs, 0);

  // Uses the same object again on purpose: Parse must put the defaults back, or the values of the
  // first call would still be there.
  ASSERT_EQ(ParseArgs({}, o, message), OptionsStatus::kRun);
  EXPECT_EQ(o.addresses, (std::vector<uint8_t>{1}));
  EXPECT_EQ(o.hangupAfter, 0);
  EXPECT_FALSE(o.steady);
  EXPECT_FALSE(o.drift);
  EXPECT_FALSE(o.pace);
  EXPECT_EQ(o.turnaroundMs, 3);
  ASSERT_EQ(ParseArgs({"--drift", "--pace"}, o, message), OptionsStatus::kRun) << message;
  EXPECT_TRUE(o.drift);
  // Help and version win over the ordinary options given before them.
  EXPECT_EQ(ParseArgs({"--steady", "--help"}, o, message), OptionsStatus::kHelp);
  EXPECT_EQ(ParseArgs({"--trace", "--version"}, o, message), OptionsStatus::kVersion);
}

TEST(SimOptions, RefusesWhatItCannotRead) {
  // Many rows sit just past a limit: 256 for a byte, 4294967296 for the 32-bit seed. "nan" needs
  // its own row because it compares false with both ends of a range, so a test for too low or too
  // high would let it pass. The negative turnaround comes with --pace, so that a missing --pace
  // can't be the reason for the refusal. Switches such as --steady take no value.
  const std::vector<std::vector<const char*>> bad = {
      {"--address", "256"},   {"--address", "-1"},      {"--address", "1x"},  {"--address", ""},
      {"--address"},          {"--seed", "4294967296"}, {"--drop", "1.5"},    {"--drop", "nan"},
      {"--drop", "-0.1"},     {"--corrupt", "0.5x"},    {"--delay", "60001"}, {"--silent", "4g"},
      {"--silent", "123"},    {"--silent", "42,"},      {"--alarms", "01,02"}, {"--alarms", "1,2,3,4"},
      {"--hangup-after", "0"}, {"--answer-as", "256"}, {"--bogus"},             {"--bogus", "1"},     {"stray"},
      {"--steady=1"},         {"--"},                   {"--link", ""},       {"--drift=1"},
      {"--turnaround", "60001"}, {"--pace", "--turnaround", "-1"},
      {"--version=1"},
  };
  for (const auto& args : bad) {
    SimOptions o;
    std::string message;
    EXPECT_EQ(ParseArgs(args, o, message), OptionsStatus::kUsageError) << args[0];
    // The user must be told why, so a refusal without a message fails as well.
    EXPECT_FALSE(message.empty()) << args[0];
  }
}

TEST(SimOptions, AddressListGivesOneUnitPerAddressInItsOrder) {
  struct Case {
    const char* list;
    std::vector<uint8_t> addresses;
  };
  // "7,0,255" shows that the list is not sorted and that both ends of the address range are
  // allowed.
  const std::vector<Case> cases = {
      {"1", {1}},
      {"1,2,7", {1, 2, 7}},
      {"7,0,255", {7, 0, 255}},
      {"001,02", {1, 2}},  // leading zeros are the same number
  };
  for (const auto& c : cases) {
    SimOptions o;
    std::string message;
    ASSERT_EQ(ParseArgs({"--address", c.list}, o, message), OptionsStatus::kRun) << c.list << ": " << message;
    EXPECT_EQ(o.addresses, c.addresses) << c.list;
  }
}

TEST(SimOptions, BadAddressListsAndClashingOptionsAreRefusedWithTheReason) {
  struct Case {
    std::vector<const char*> args;
    const char* reason;
  };
  // Duplicates are found by number but reported as typed: "1,01" names address 01. Blanks are not
  // trimmed, so ' 2' is refused with its blank shown. Options that exclude each other are refused
  // in either order.
  const std::vector<Case> cases = {
      {{"--address", "1,2,1"}, "address 1 twice"},
      {{"--address", "1,01"}, "address 01 twice"},
      {{"--address", "1,256"}, "'256' is not an address 0-255"},
      {{"--address", "1,-2"}, "'-2' is not an address 0-255"},
      {{"--address", "1, 2"}, "' 2' is not an address 0-255"},
      {{"--address", "1,,2"}, "an empty item"},
      {{"--address", "1,2,"}, "an empty item"},
      {{"--address", ",1"}, "an empty item"},
      {{"--address", ""}, "an empty item"},
      {{"--steady", "--drift"}, "--steady and --drift exclude each other"},
      {{"--drift", "--steady"}, "--steady and --drift exclude each other"},
      {{"--turnaround", "5"}, "--turnaround needs --pace"},
      {{"--listen", "0", "--link", "/tmp/x"}, "--link and --listen exclude each other"},
  };
  for (const auto& c : cases) {
    SimOptions o;
    std::string message;
    EXPECT_EQ(ParseArgs(c.args, o, message), OptionsStatus::kUsageError) << c.reason;
    // Looks for the reason anywhere in the message, so the words around it are free to change.
    EXPECT_NE(message.find(c.reason), std::string::npos) << message;
  }
}

TEST(SimOptions, ListenTakesAPortWithAnOptionalLiteralAddress) {
  struct Case {
    const char* value;
    const char* host;  // nullptr: refused
    uint16_t port;
  };
  const std::vector<Case> cases = {
      {"0", "127.0.0.1", 0},          {"4001", "127.0.0.1", 4001}, {"0.0.0.0:65535", "0.0.0.0", 65535},
      {"[::1]:2217", "::1", 2217},    {"65536", nullptr, 0},        {"::1:4001", nullptr, 0},
      {":4001", nullptr, 0},          {"[]:1", nullptr, 0},         {"host:x", nullptr, 0},
      {"", nullptr, 0},
  };
  for (const auto& c : cases) {
    SimOptions o;
    std::string message;
    const OptionsStatus status = ParseArgs({"--listen", c.value}, o, message);
    if (c.host == nullptr) {
      EXPECT_EQ(status, OptionsStatus::kUsageError) << c.value;
      EXPECT_NE(message.find("--listen"), std::string::npos) << message;
      // The options of a refused line are not looked at; the status and the option's name in the
      // message are enough.
      continue;
    }
    ASSERT_EQ(status, OptionsStatus::kRun) << c.value << ": " << message;
    EXPECT_TRUE(o.listen);
    EXPECT_EQ(o.listenHost, c.host);
    EXPECT_EQ(o.listenPort, c.port);
  }
}

}  // namespace
}  // namespace zelvan::sim
