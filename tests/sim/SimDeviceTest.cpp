// The simulated unit without a port: known requests in, known frames out.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "protocol/FrameCodec.h"
#include "tools/sim/SimBus.h"
#include "tools/sim/SimDevice.h"
#include "tools/sim/SimFrame.h"

namespace zelvan::sim {
namespace {

constexpr int64_t kT0 = 1000000;  // any monotonic start

// Holds the values and the clock still, so whole frames can be compared whatever time is passed
// in. The clock stands one second before a year end, where any unwanted tick would change every
// field.
SimDeviceConfig Steady() {
  SimDeviceConfig c;
  c.steady = true;
  c.startClock = UtcTime{2012, 12, 31, 23, 59, 59};
  return c;
}

// INFO bytes of a hex-pair answer.
std::vector<uint8_t> InfoOf(const std::string& frame) {
  std::vector<uint8_t> info;
  // INFO starts after ~ and 12 header digits, at index 13, and ends before 4 checksum digits and
  // 0x0D. A frame without INFO has 18 characters, and 13 + 6 is not below 18, so the result is
  // empty. Adding 6 to i, not subtracting it from the size, keeps an empty frame from wrapping
  // round.
  for (size_t i = 13; i + 6 < frame.size(); i += 2) {
    info.push_back(HexPairToByte(frame[i], frame[i + 1]));
  }
  return info;
}

// A request has an answer's layout with CID2 where RTN stands.
std::string RequestFor(uint8_t adr, uint8_t cid2, const std::vector<uint8_t>& info = {}) {
  // RequestFor(1, 0x42) gives ~210160420000FDB0 and 0x0D, with LENGTH and checksum worked out, so
  // tests can vary address and INFO without counting by hand.
  return SimFrame::BuildAnswer(adr, cid2, info);
}

// Indoor temperature, humidity and outdoor temperature in tenths.
std::vector<int> AnalogOf(const std::string& frame) {
  // The frame must be an analog answer with at least 6 INFO bytes, as the indexes are not checked.
  // The cast to int16_t restores the sign: 0xFFDD becomes -35 and not 65501.
  const auto i = InfoOf(frame);
  return {static_cast<int16_t>(i[0] << 8 | i[1]), static_cast<int16_t>(i[2] << 8 | i[3]),
          static_cast<int16_t>(i[4] << 8 | i[5])};
}

struct Exchange {
  const char* what;
  std::string request;
  std::string answer;
};

TEST(SimDevice, SteadyUnitAnswersEveryReadWithItsKnownFrame) {
  // The text contains NUL bytes, so its length of 34 is passed. It is sent as plain characters and
  // not as hex pairs, and LENGTH counts it as 0x022.
  const std::string maker("ZV-SIM\0\0\0\0V1.0Zelvan Sim \xD4\xF3\xB6\xFB\xCE\xC4\0\0\0", 34);
  const std::vector<Exchange> cases = {
      {"analog", "~210160420000FDB0\r", "~21016000400C00FD0226FFDDFAD7\r"},
      {"on/off", "~210160430000FDAF\r", "~21016000E00201FD3E\r"},
      {"parameters", "~210160470000FDAB\r", "~21016000501A011802BC00F0000A01F4001E02F834\r"},
      {"clock", "~2101604D0000FD9E\r", "~21016000200E07DC0C1F173B3BFA75\r"},
      {"protocol version", "~2101604F0000FD9C\r", "~210160000000FDB6\r"},
      {"address", "~210160500000FDB1\r", "~210160000000FDB6\r"},
      {"maker", "~210160510000FDB0\r", "~21016000C022" + maker + "F211\r"},
      {"unit state", "~210160820000FDAC\r", "~21016000400C002700000000FB56\r"},
      {"current state", "~210160830000FDAB\r", "~21016000C0041100FCDD\r"},
  };
  // One device takes all the reads in turn, an hour after its start. A read that changed
  // something, or a value that moved with time, would spoil a later frame.
  SimDevice device(Steady(), kT0);
  for (const auto& c : cases) {
    const SimReply r = device.Handle(c.request, kT0 + 3600 * 1000);
    EXPECT_EQ(r.outcome, RequestOutcome::kAnswered) << c.what;
    EXPECT_EQ(r.frame, c.answer) << c.what;
  }
}

TEST(SimDevice, WritesAreReadBackAndStateFollows) {
  // The order matters, as each step works on the state the earlier ones left. The last one follows
  // from set-points above the readings: 30.0 against 25.3 degrees and 63.0 against 55.0 percent,
  // which turns the third INFO byte from 27 to 1B.
  const std::vector<Exchange> steps = {
      {"switch off", "~21016045E0021FFD1F\r", "~210160000000FDB6\r"},
      {"on/off reads off", "~210160430000FDAF\r", "~21016000E00200FD3F\r"},
      {"no running bits", "~210160820000FDAC\r", "~21016000400C000000000000FB5F\r"},
      {"state off, main unit", "~210160830000FDAB\r", "~21016000C0041000FCDE\r"},
      {"switch on", "~21016045E00210FD35\r", "~210160000000FDB6\r"},
      {"on/off reads on", "~210160430000FDAF\r", "~21016000E00201FD3E\r"},
      {"temp set-point 25.0", "~21016049A0068200FAFC41\r", "~210160000000FDB6\r"},
      {"humidity deviation 5.0", "~21016049A006850032FC60\r", "~210160000000FDB6\r"},
      {"parameters read back", "~210160470000FDAB\r",
       "~21016000501A011802BC00FA000A01F4003202F834\r"},
      {"set clock", "~2101604E200E07DD0506070809FA94\r", "~210160000000FDB6\r"},
      {"clock read back", "~2101604D0000FD9E\r", "~21016000200E07DD0506070809FAAD\r"},
      {"temp set-point 30.0", "~21016049A00682012CFC52\r", "~210160000000FDB6\r"},
      {"humidity set-point 63.0", "~21016049A006840276FC57\r", "~210160000000FDB6\r"},
      {"heating and humidifying", "~210160820000FDAC\r", "~21016000400C001B00000000FB4C\r"},
  };
  SimDevice device(Steady(), kT0);
  int64_t now = kT0;
  for (const auto& s : steps) {
    // Ten seconds pass between steps, yet the clock reads back exactly as written, so a steady
    // unit must hold a written clock still as well as the configured one.
    now += 10000;
    EXPECT_EQ(device.Handle(s.request, now).frame, s.answer) << s.what;
  }
}

TEST(SimDevice, RefusesWhatItCannotDoAndKeepsItsState) {
  struct Case {
    const char* what;
    std::string request;
    uint8_t rtn;
  };
  // Each request carries a checksum that fits its text, so it is refused for its content and not
  // dropped as a bad frame. In the last one LENGTH 1000 announces no INFO, for which the check
  // digit would be 0. A new case needs a matching checksum too.
  const std::vector<Case> cases = {
      {"on/off byte 00", "~21016045E00200FD36\r", kRtnBadValue},
      {"parameter type 86", "~21016049A006860032FC5F\r", kRtnBadValue},
      {"parameter without value", "~21016049C0048200FCC8\r", kRtnBadFormat},
      {"29 February 2013", "~2101604E200E07DD021D070809FA88\r", kRtnBadValue},
      {"hour 24", "~2101604E200E07DD0506180809FA92\r", kRtnBadValue},
      {"unknown code 44", "~210160440000FDAE\r", kRtnUnknownCommand},
      {"version 20", "~200160420000FDB1\r", kRtnBadVersion},
      {"device type 61", "~210161420000FDAF\r", kRtnUnknownCommand},
      {"LENGTH check digit wrong", "~210160421000FDAF\r", kRtnBadLength},
  };
  SimDevice device(Steady(), kT0);
  for (const auto& c : cases) {
    const SimReply r = device.Handle(c.request, kT0);
    EXPECT_EQ(r.outcome, RequestOutcome::kRefused) << c.what;
    EXPECT_EQ(r.rtn, c.rtn) << c.what;
    // A refusal is still sent, unlike the silent outcomes: its RTN gives the reason and its INFO
    // is empty.
    EXPECT_EQ(InfoOf(r.frame).size(), 0u) << c.what;
  }
  // Parameters, clock and switch are read after all the refusals, so a write that was refused but
  // partly carried out would show here.
  EXPECT_EQ(device.Handle("~210160470000FDAB\r", kT0).frame,
            "~21016000501A011802BC00F0000A01F4001E02F834\r");
  EXPECT_EQ(device.Handle("~2101604D0000FD9E\r", kT0).frame, "~21016000200E07DC0C1F173B3BFA75\r");
  EXPECT_EQ(device.Handle("~210160430000FDAF\r", kT0).frame, "~21016000E00201FD3E\r");
}

TEST(SimDevice, StaysSilentForOtherUnitsBadFramesAndSilentCodes) {
  struct Case {
    const char* what;
    std::string request;
    RequestOutcome outcome;
  };
  // The requests for addresses 2 and 0 have correct checksums, so the address alone keeps the unit
  // quiet. The bad checksum is off by one, FDB1 for FDB0.
  const std::vector<Case> cases = {
      {"address 2", "~210260420000FDAF\r", RequestOutcome::kOtherAddress},
      {"address 0", "~210060420000FDB1\r", RequestOutcome::kOtherAddress},
      {"bad checksum", "~210160420000FDB1\r", RequestOutcome::kBadFrame},
      {"lowercase hex", "~2101604d0000fd9e\r", RequestOutcome::kBadFrame},
      {"too short", "~2101604200FD\r", RequestOutcome::kBadFrame},
      {"empty", "", RequestOutcome::kBadFrame},
      {"no EOI", "~210160420000FDB0", RequestOutcome::kBadFrame},
      {"too long", "~" + std::string(200, '0') + "\r", RequestOutcome::kBadFrame},
      {"silent 4F", "~2101604F0000FD9C\r", RequestOutcome::kSilenced},
      {"silent 45 is not carried out", "~21016045E0021FFD1F\r", RequestOutcome::kSilenced},
  };
  SimDeviceConfig config = Steady();
  // Both codes are answered by a unit without this setting, so the silence comes from the list and
  // not from the request.
  config.silentCodes = {0x4F, 0x45};
  SimDevice device(config, kT0);
  for (const auto& c : cases) {
    const SimReply r = device.Handle(c.request, kT0);
    EXPECT_EQ(r.outcome, c.outcome) << c.what;
    EXPECT_TRUE(r.frame.empty()) << c.what;
  }
  // The silenced 45 request would have switched the unit off. Reading 01 shows that it had no
  // effect, not merely that it got no answer.
  EXPECT_EQ(device.Handle("~210160430000FDAF\r", kT0).frame, "~21016000E00201FD3E\r");

  // Address 0 is an ordinary address here: unit 1 ignored it above, and a unit set to 0 answers
  // it. Its checksum is FAD8 against FAD7 for unit 1, as one character is lower by one.
  config.address = 0;
  SimDevice unitZero(config, kT0);
  EXPECT_EQ(unitZero.Handle("~210060420000FDB1\r", kT0).frame, "~21006000400C00FD0226FFDDFAD8\r");
}

TEST(SimDevice, ModuleClockRunsAcrossMonthAndYearEndsUnlessSteady) {
  SimDeviceConfig config;
  config.startClock = UtcTime{2012, 12, 31, 23, 59, 59};
  SimDevice running(config, kT0);
  const auto clockAt = [](SimDevice& d, int64_t t) { return InfoOf(d.Handle("~2101604D0000FD9E\r", t).frame); };
  // The clock moves in whole seconds: 999 ms after the start it still shows 59, and at 1000 ms
  // every field rolls over into 2013.
  EXPECT_EQ(clockAt(running, kT0 + 999), (std::vector<uint8_t>{0x07, 0xDC, 12, 31, 23, 59, 59}));
  EXPECT_EQ(clockAt(running, kT0 + 1000), (std::vector<uint8_t>{0x07, 0xDD, 1, 1, 0, 0, 0}));
  EXPECT_EQ(clockAt(running, kT0 + 86400 * 1000LL + 1000), (std::vector<uint8_t>{0x07, 0xDD, 1, 2, 0, 0, 0}));

  // Written 2012-02-29 23:59:59 at t0 + 5 s: leap day, then March.
  running.Handle("~2101604E200E07DC021D173B3BFA6F\r", kT0 + 5000);
  // The time passed in has gone back from a day after kT0 to 5 s. The reading must therefore
  // follow from the written value and the time of writing, not from earlier calls.
  EXPECT_EQ(clockAt(running, kT0 + 5000), (std::vector<uint8_t>{0x07, 0xDC, 2, 29, 23, 59, 59}));
  EXPECT_EQ(clockAt(running, kT0 + 6000), (std::vector<uint8_t>{0x07, 0xDC, 3, 1, 0, 0, 0}));

  SimDevice steady(Steady(), kT0);
  EXPECT_EQ(clockAt(steady, kT0 + 3600 * 1000), (std::vector<uint8_t>{0x07, 0xDC, 12, 31, 23, 59, 59}));
}

TEST(SimDevice, LivingValuesStartAtStartValuesAndDriftAroundSetpoints) {
  SimDeviceConfig config;
  SimDevice device(config, kT0);
  const std::string analog = "~210160420000FDB0\r";
  EXPECT_EQ(device.Handle(analog, kT0).frame, "~21016000400C00FD0226FFDDFAD7\r");

  const auto sample = [&](int64_t t) {
    const auto i = InfoOf(device.Handle(analog, t).frame);
    return std::vector<int>{static_cast<int16_t>(i[0] << 8 | i[1]), static_cast<int16_t>(i[2] << 8 | i[3]),
                            static_cast<int16_t>(i[4] << 8 | i[5])};
  };
  std::set<int> indoorSeen;
  int outdoorMax = -1000;
  // Steps of 7 s over an hour give 515 samples, enough to see the values spread and not just stay
  // inside their bands.
  for (int64_t t = 0; t < 3600 * 1000; t += 7000) {
    const auto v = sample(kT0 + t);
    // The bands lie around the set-points 24.0 and 50.0, not the start values. The first sample
    // sits exactly on their edges, 253 - 240 = 13 and 550 - 500 = 50, and EXPECT_NEAR accepts the
    // edge.
    EXPECT_NEAR(v[0], 240, 13) << "indoor at " << t;
    EXPECT_NEAR(v[1], 500, 50) << "humidity at " << t;
    EXPECT_NEAR(v[2], -35, 60) << "outdoor at " << t;
    indoorSeen.insert(v[0]);
    outdoorMax = std::max(outdoorMax, v[2]);
  }
  EXPECT_GT(indoorSeen.size(), 20u);
  EXPECT_GT(outdoorMax, 0);  // crosses zero, so both signs travel

  device.Handle("~21016049A00682012CFC52\r", kT0);  // temperature set-point 30.0
  // The band has to move with the set-point. 28.7 to 31.3 does not overlap the earlier 22.7 to
  // 25.3, so a unit still following the old value fails.
  EXPECT_NEAR(sample(kT0 + 1234567)[0], 300, 13);
}

TEST(SimDevice, DemoAlarmsRiseOneAtATimeOverConfiguredOnesAndLockOutsFollow) {
  SimDeviceConfig config = Steady();
  config.alarms = {0x00, 0x10, 0x02};  // filter maintenance, discharge temperature
  SimDevice device(config, kT0);
  // Gives the three alarm bytes of the unit state, then the second byte of the current state,
  // where the lock-outs show.
  const auto state = [&] {
    const auto unit = InfoOf(device.Handle("~210160820000FDAC\r", kT0).frame);
    const auto current = InfoOf(device.Handle("~210160830000FDAB\r", kT0).frame);
    return std::vector<uint8_t>{unit[3], unit[4], unit[5], current[1]};
  };
  EXPECT_EQ(state(), (std::vector<uint8_t>{0x00, 0x10, 0x02, 0x04}));
  device.RaiseNextAlarm();  // entry 1, high pressure
  EXPECT_EQ(state(), (std::vector<uint8_t>{0x01, 0x10, 0x02, 0x05}));
  device.RaiseNextAlarm();  // entry 2, low pressure
  // The second alarm takes the place of the first, so the first byte is 02 and not 03. The
  // configured 10 and 02 stay, and the last byte joins their 04 with the 02 of low pressure.
  EXPECT_EQ(state(), (std::vector<uint8_t>{0x02, 0x10, 0x02, 0x06}));
  // The list has 24 entries for the 24 bits of three bytes. Entry 24 is the top bit of the third,
  // 0x80, which joins the configured 0x02 to make 0x82. One more call goes back to no demo alarm.
  for (int i = 3; i <= 24; ++i) device.RaiseNextAlarm();
  EXPECT_EQ(state(), (std::vector<uint8_t>{0x00, 0x10, 0x82, 0x04}));
  device.RaiseNextAlarm();  // none again
  EXPECT_EQ(state(), (std::vector<uint8_t>{0x00, 0x10, 0x02, 0x04}));
}

TEST(SimBus, EachUnitAnswersOnlyItsOwnAddressWithItsOwnState) {
  SimBus bus(Steady(), {1, 2, 7}, kT0);
  // The INFO of a parameter answer, in pairs with the high byte first. The temperature set-point
  // is at indexes 4 and 5, 0x00F0 = 240, and 0x012C = 300 replaces it for unit 2.
  const std::vector<uint8_t> params = {0x01, 0x18, 0x02, 0xBC, 0x00, 0xF0, 0x00,
                                       0x0A, 0x01, 0xF4, 0x00, 0x1E, 0x02};
  std::vector<uint8_t> params2 = params;
  params2[4] = 0x01;  // temperature set-point 30.0 on unit 2 only
  params2[5] = 0x2C;
  struct Step {
    const char* what;
    uint8_t adr;
    uint8_t cid2;
    std::vector<uint8_t> info;
    std::vector<uint8_t> answerInfo;
  };
  // All writes come before the reads, each to a different unit. State shared between units would
  // then show up in a unit that was not written to.
  const std::vector<Step> steps = {
      {"set-point 30.0 on 2", 2, 0x49, {0x82, 0x01, 0x2C}, {}},
      {"switch 7 off", 7, 0x45, {0x1F}, {}},
      {"set the clock of 1", 1, 0x4E, {0x07, 0xDD, 5, 6, 7, 8, 9}, {}},
      {"2 reads its set-point", 2, 0x47, {}, params2},
      {"1 keeps its own", 1, 0x47, {}, params},
      {"7 keeps its own", 7, 0x47, {}, params},
      {"7 is off", 7, 0x43, {}, {0x00}},
      {"1 is on", 1, 0x43, {}, {0x01}},
      {"1 reads the clock it was set to", 1, 0x4D, {}, {0x07, 0xDD, 5, 6, 7, 8, 9}},
      {"2 keeps its clock", 2, 0x4D, {}, {0x07, 0xDC, 12, 31, 23, 59, 59}},
  };
  for (const auto& s : steps) {
    const SimReply r = bus.Handle(RequestFor(s.adr, s.cid2, s.info), kT0);
    ASSERT_EQ(r.outcome, RequestOutcome::kAnswered) << s.what;
    EXPECT_EQ(r.frame, SimFrame::BuildAnswer(s.adr, kRtnOk, s.answerInfo)) << s.what;
  }
  for (uint8_t other : {0, 3, 8, 255}) {
    const SimReply r = bus.Handle(RequestFor(other, 0x42), kT0);
    EXPECT_EQ(r.outcome, RequestOutcome::kOtherAddress) << int{other};
    EXPECT_TRUE(r.frame.empty()) << int{other};
  }
  // Unit 2 exists, but the checksum for this text would be FDAF. The bus must report a bad frame
  // and not an address without a unit.
  EXPECT_EQ(bus.Handle("~210260420000FDB1\r", kT0).outcome, RequestOutcome::kBadFrame);

  // One call has to reach every unit on the bus, not just the first.
  bus.RaiseNextAlarm();
  for (uint8_t adr : {1, 2, 7}) {
    EXPECT_EQ(InfoOf(bus.Handle(RequestFor(adr, 0x82), kT0).frame)[3], 0x01) << "alarm on " << int{adr};
  }
}

TEST(SimDevice, DriftingRoomPullsDownToTheSetpointsAndBackWhenSwitchedOff) {
  SimDeviceConfig config;
  config.drift = true;
  // A fixed seed makes the noise repeatable, which the second device built from this config
  // further down depends on.
  config.seed = 5;
  SimDevice device(config, kT0);
  const std::string analog = RequestFor(1, 0x42);
  EXPECT_EQ(device.Handle(analog, kT0).frame, "~21016000400C00FD0226FFDDFAD7\r");  // start values
  ASSERT_EQ(device.Handle(RequestFor(1, 0x49, {0x82, 0x00, 0xB4}), kT0).rtn, kRtnOk);  // 18.0 C
  ASSERT_EQ(device.Handle(RequestFor(1, 0x49, {0x84, 0x01, 0x90}), kT0).rtn, kRtnOk);  // 40.0 %

  // Two-minute means of the indoor temperature, sampled every 10 s.
  std::vector<double> means;
  std::set<int> outdoorSeen;
  constexpr int64_t kStepMs = 10000;
  std::vector<int> v;
  for (int64_t t = kStepMs; t <= 20 * 60 * 1000; t += kStepMs) {
    v = AnalogOf(device.Handle(analog, kT0 + t).frame);
    EXPECT_GE(v[0], 170) << "no undershoot beyond the noise at " << t;
    EXPECT_LE(v[0], 260) << t;
    EXPECT_GE(v[1], 0) << t;
    EXPECT_LE(v[1], 1000) << t;
    EXPECT_NEAR(v[2], -35, 100) << "outdoor at " << t;
    outdoorSeen.insert(v[2]);
    // The 120 samples fall into ten windows of 12. The window opens at t = 10 s, 130 s and so on,
    // and each sample adds a twelfth of itself, so the sum ends up as the mean.
    if ((t / kStepMs - 1) % 12 == 0) means.push_back(0);
    means.back() += v[0] / 12.0;
  }
  // Means are compared because noise can make a single sample rise while the room cools. Just the
  // first four windows, 8 minutes, must fall in turn; the end is judged against the set-points
  // below.
  for (size_t i = 1; i < 4; ++i) EXPECT_LT(means[i], means[i - 1]) << "window " << i;
  EXPECT_NEAR(v[0], 180, 10);
  EXPECT_NEAR(v[1], 400, 20);
  EXPECT_GT(outdoorSeen.size(), 5u);  // it wanders

  // The curve is the room's, not the poller's: asked once, the same values.
  SimDevice once(config, kT0);
  once.Handle(RequestFor(1, 0x49, {0x82, 0x00, 0xB4}), kT0);
  once.Handle(RequestFor(1, 0x49, {0x84, 0x01, 0x90}), kT0);
  // `v` still holds the sample at 20 minutes, after 120 polls. One poll at the same moment must
  // match it exactly, so neither the noise nor the curve may advance with the number of calls.
  EXPECT_EQ(AnalogOf(once.Handle(analog, kT0 + 20 * 60 * 1000).frame), v);

  device.Handle(RequestFor(1, 0x45, {0x1F}), kT0 + 20 * 60 * 1000);
  // Twenty minutes after switching off, the room must be back near its start values, although
  // nothing has polled it in between.
  const auto off = AnalogOf(device.Handle(analog, kT0 + 40 * 60 * 1000).frame);
  EXPECT_NEAR(off[0], kStartIndoorTemp, 10);
  EXPECT_NEAR(off[1], kStartIndoorHumidity, 20);
}

TEST(SimDevice, DriftKeepsAnUnreachableSetpointWithinWhatARoomCanBe) {
  SimDeviceConfig config;
  config.drift = true;
  SimDevice device(config, kT0);
  // The largest and smallest 16-bit values are accepted as set-points, so it is the room model
  // that has to keep the readings in range.
  device.Handle(RequestFor(1, 0x49, {0x82, 0x7F, 0xFF}), kT0);  // 3276.7 C
  device.Handle(RequestFor(1, 0x49, {0x84, 0x80, 0x00}), kT0);  // -3276.8 %
  // After a whole day the readings must rest at the limits: 79.0 to 80.0 degrees and 0 to 1.0
  // percent. Bounds on both sides also catch a model that stops well short of them.
  const auto v = AnalogOf(device.Handle(RequestFor(1, 0x42), kT0 + 24 * 3600 * 1000LL).frame);
  EXPECT_LE(v[0], 800);
  EXPECT_GE(v[0], 790);
  EXPECT_GE(v[1], 0);
  EXPECT_LE(v[1], 10);
}

}  // namespace
}  // namespace zelvan::sim
