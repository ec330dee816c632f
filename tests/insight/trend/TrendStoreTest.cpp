/*
 * Checks how decoded answers become trend curves and how curves are written as CSV. The store
 * tests feed answers or break marks with made-up UTC times into a fresh TrendStore and read it
 * back, mostly through Snapshot, either point by point or merged into slots for drawing. The CSV
 * tests need no store: they call the text helpers directly and fill a TrendSnapshot by hand.
 */
#include "insight/trend/TrendStore.h"

#include <gtest/gtest.h>

#include <set>

#include "insight/trend/TrendCsv.h"

namespace zelvan {
namespace {

using S = TrendSeries;
// A whole second and also a multiple of 18 minutes since the epoch, so one-second buckets and the
// 1080 s slots used below start exactly here.
constexpr int64_t kT0 = 1714543200000;  // 2024-05-01 06:00:00 UTC
constexpr int64_t kSecond = 1000;
constexpr int64_t kMinute = 60 * kSecond;
constexpr int64_t kHour = 60 * kMinute;

DecodedAnswer Analog(int64_t t, int16_t indoor, int16_t humidity, int16_t outdoor) {
  DecodedAnswer a;
  a.utcMs = t;
  a.command = 0x42;
  a.data.indoorTemp = indoor;
  a.data.indoorHumidity = humidity;
  a.data.outdoorTemp = outdoor;
  // The set-points in the record are stale copies: never plotted from here.
  a.data.tempSetpoint = 999;
  a.data.humiditySetpoint = 999;
  return a;
}

DecodedAnswer Parameters(int64_t t, int16_t tempSetpoint, int16_t humiditySetpoint) {
  DecodedAnswer a;
  a.utcMs = t;
  a.command = 0x47;
  a.data.tempSetpoint = tempSetpoint;
  a.data.humiditySetpoint = humiditySetpoint;
  // A marker like the 999s in Analog: it would show on the indoor curve if a 0x47 answer were
  // plotted there.
  a.data.indoorTemp = 999;
  return a;
}

// The range reaches from the epoch to far past the times used with it, so a point absent from the
// result is absent from the store, not cut off.
TrendSnapshot Everything(const TrendStore& store) {
  return store.Snapshot(0, kT0 + 1000 * kHour);
}

TEST(TrendStore, AnswersLandAtTheirTimesWithTheirOwnValues) {
  TrendStore store;
  store.OnDecoded(Analog(kT0, 253, 550, -35));
  store.OnDecoded(Parameters(kT0 + 500, 250, 600));
  store.OnDecoded(Analog(kT0 + 1000, 254, 551, -36));
  const TrendSnapshot s = Everything(store);
  const auto at = [](int64_t t, int16_t v) { return TrendPoint{t, v, v, v, 1}; };
  EXPECT_EQ(s.Of(S::kIndoorTemp), (std::vector{at(kT0, 253), at(kT0 + 1000, 254)}));
  EXPECT_EQ(s.Of(S::kIndoorHumidity), (std::vector{at(kT0, 550), at(kT0 + 1000, 551)}));
  EXPECT_EQ(s.Of(S::kOutdoorTemp), (std::vector{at(kT0, -35), at(kT0 + 1000, -36)}));
  EXPECT_EQ(s.Of(S::kTempSetpoint), (std::vector{at(kT0 + 500, 250)}));
  EXPECT_EQ(s.Of(S::kHumiditySetpoint), (std::vector{at(kT0 + 500, 600)}));
  EXPECT_EQ(store.NewestMs(), kT0 + 1000);
}

TEST(TrendStore, OnlyTheAnalogAndParameterAnswersAddPoints) {
  const std::set<S> analog{S::kIndoorTemp, S::kIndoorHumidity, S::kOutdoorTemp};
  const std::set<S> parameters{S::kTempSetpoint, S::kHumiditySetpoint};
  const struct { uint8_t command; std::set<S> curves; } cases[] = {
      {0x42, analog}, {0x47, parameters}, {0x43, {}}, {0x45, {}}, {0x49, {}}, {0x4D, {}},
      {0x4E, {}},     {0x4F, {}},         {0x50, {}}, {0x51, {}}, {0x82, {}}, {0x83, {}},
  };
  for (const auto& c : cases) {
    TrendStore store;
    // The same record, with all five values filled in, is stored under each code, so only the code
    // decides which curves get a point.
    DecodedAnswer a = Analog(kT0, 1, 2, 3);
    a.command = c.command;
    store.OnDecoded(a);
    const TrendSnapshot s = Everything(store);
    for (size_t i = 0; i < kTrendSeriesCount; ++i) {
      EXPECT_EQ(s.series[i].size(), c.curves.count(static_cast<S>(i)))
          << std::hex << int(c.command) << " curve " << i;
    }
  }
}

// Answers lie at 0 to 100 s. The range from 10.5 to 20.5 s holds the ten at 11 to 20 s, and the
// neighbours at 10 and 21 s make it 12.
TEST(TrendStore, SnapshotHoldsTheRangeAndOneNeighbourOnEachSide) {
  TrendStore store;
  for (int i = 0; i <= 100; ++i) store.OnDecoded(Analog(kT0 + i * kSecond, int16_t(i), 0, 0));
  const auto in = store.Snapshot(kT0 + 10500, kT0 + 20500).Of(S::kIndoorTemp);
  ASSERT_EQ(in.size(), 12u);
  EXPECT_EQ(in.front().utcMs, kT0 + 10 * kSecond);
  EXPECT_EQ(in.back().utcMs, kT0 + 21 * kSecond);
  // Ranges past either end, or empty ones, give what is there and no more.
  EXPECT_EQ(store.Snapshot(kT0 - kHour, kT0 - kMinute).Of(S::kIndoorTemp).size(), 1u);
  EXPECT_EQ(store.Snapshot(kT0 + kHour, kT0 + 2 * kHour).Of(S::kIndoorTemp).size(), 1u);
  EXPECT_TRUE(TrendStore().Snapshot(kT0, kT0 + kHour).Of(S::kIndoorTemp).empty());
}

TEST(TrendStore, DrawingSnapshotMergesIntoSlotsAndKeepsASpike) {
  // Ten seconds of answers every 10 ms, and three hours of one a second: the
  // longer view is merged from ten-second buckets, in slots of whole ones.
  const struct { int64_t step; int answers; int64_t slotMs; } cases[] = {
      {10, 1000, 999}, {1000, 3 * 3600, 1080000}};
  // Ten slots are asked for. The first case spans 9990 ms, so each is 999 ms. The second spans
  // 10799 s, or 1079.9 s each, rounded up to whole ten-second buckets: 1080 s.
  for (const auto& c : cases) {
    TrendStore store;
    for (int i = 0; i < c.answers; ++i) {
      store.OnDecoded(Analog(kT0 + i * c.step, i == 537 ? 800 : i == 538 ? -40 : 250, 500, 100));
    }
    const int64_t last = kT0 + (c.answers - 1) * c.step;
    const TrendSnapshot s = store.Snapshot(kT0, last, 10);
    EXPECT_EQ(s.slotMs, c.slotMs);
    const auto in = s.Of(S::kIndoorTemp);
    EXPECT_LE(in.size(), 12u);
    uint32_t answers = 0;
    int16_t highest = 0, lowest = 0;
    int64_t sum = 0;
    for (const TrendPoint& p : in) {
      answers += p.count;
      highest = std::max(highest, p.max);
      lowest = std::min(lowest, p.min);
      // Weighing each point by its count brings back the mean over the answers, 250 + 260 / 1000 =
      // 250.26 in the first case. Point values are whole numbers, hence the tolerance below.
      sum += int64_t(p.value) * p.count;
    }
    EXPECT_EQ(answers, uint32_t(c.answers)) << c.step;
    EXPECT_EQ(highest, 800);
    EXPECT_EQ(lowest, -40);
    EXPECT_NEAR(double(sum) / answers, 250.0 + (800 - 40 - 500) / double(c.answers), 0.1);
    // Slots are aligned on the epoch: a view moved by a little merges the
    // same answers into the same points.
    const TrendSnapshot moved = store.Snapshot(kT0 + 3, last + 3, 10);
    EXPECT_EQ(moved.slotMs, s.slotMs);
    // The moved range begins 3 ms after the first answer, yet that answer still counts, because
    // its slot is merged whole.
    EXPECT_EQ(moved.Of(S::kIndoorTemp), in);
  }
}

TEST(TrendStore, OlderAnswersAreThinnedIntoSecondsKeepingMeanAndExtremes) {
  TrendStore store;
  // 30 minutes, an answer every 20 ms; values cycle 200..249 within each second.
  const int64_t end = kT0 + 30 * kMinute;
  for (int64_t t = kT0; t < end; t += 20) {
    // % and / bind from left to right: the offset within the second, 0 to 980 ms, is divided by 20
    // and gives 0 to 49.
    store.OnDecoded(Analog(t, int16_t(200 + (t - kT0) % 1000 / 20), 500, 100));
  }
  const int64_t newest = end - 20;
  // Ten minutes are 30,000 steps of 20 ms, and both ends fall on an answer, which makes 30,001
  // points.
  const auto recent = store.Snapshot(newest - 10 * kMinute, newest).Of(S::kIndoorTemp);
  EXPECT_EQ(recent.size(), 30001u + 1);  // every answer, and the neighbour before
  for (size_t i = 2; i < recent.size(); ++i) EXPECT_EQ(recent[i].count, 1u);

  const auto old = store.Snapshot(kT0, kT0 + 10 * kMinute - 1).Of(S::kIndoorTemp);
  ASSERT_EQ(old.size(), 600u + 1);  // one per second, and the neighbour after
  // Each second holds 1000 / 20 = 50 answers with a mean of (200 + 249) / 2 = 224.5.
  for (size_t i = 0; i < 600; ++i) {
    EXPECT_EQ(old[i].utcMs, kT0 + int64_t(i) * kSecond);
    EXPECT_EQ(old[i].count, 50u);
    EXPECT_EQ(old[i].min, 200);
    EXPECT_EQ(old[i].max, 249);
    EXPECT_EQ(old[i].value, 225);  // 224.5 rounded away from zero
  }
}

TEST(TrendStore, ADayAtTheFastestPollRateStaysWithinTwentyMegabytes) {
  TrendStore store;
  // Worse than the line allows: both answers every 20 ms, all day and then some.
  const int64_t end = kT0 + 24 * kHour + 30 * kMinute;
  int16_t v = 0;
  for (int64_t t = kT0; t < end; t += 20) {
    v = int16_t((v + 7) % 400);
    store.OnDecoded(Analog(t, v, int16_t(500 + v), int16_t(-v)));
    store.OnDecoded(Parameters(t + 10, 250, 600));
  }
  const TrendStore::Held held = store.Holding();
  EXPECT_LT(held.bytes, 20u << 20);
  EXPECT_LE(held.rawPoints, 5 * (TrendStore::kFullResolutionMs / 20 + 1));
  // Seconds and ten-second buckets of one day.
  EXPECT_LE(held.buckets, 5 * (TrendStore::kRetainMs / kSecond + TrendStore::kRetainMs / (10 * kSecond) + 2));

  // This is the time of the last Parameters answer, 10 ms after the last Analog one. The set-point
  // curve read below therefore has an answer at both ends of its ten minutes; an analog curve
  // would have none there.
  const int64_t newest = *store.NewestMs();
  const auto day = store.Snapshot(newest - 24 * kHour, newest).Of(S::kOutdoorTemp);
  EXPECT_LE(day.front().utcMs, newest - 24 * kHour + kSecond);  // the whole day is there
  EXPECT_GE(day.front().utcMs, newest - 24 * kHour - kSecond);  // and no more
  const auto last = store.Snapshot(newest - 10 * kMinute, newest).Of(S::kTempSetpoint);
  EXPECT_EQ(last.size(), 30001u + 1);  // both ends, and the neighbour before
}

TEST(TrendStore, ClockStepsBackAreAbsorbedOrRestartTheCurves) {
  TrendStore store;
  store.OnDecoded(Analog(kT0, 1, 1, 1));
  store.OnDecoded(Analog(kT0 - 1500, 2, 2, 2));  // a small step: no time passed
  auto in = Everything(store).Of(S::kIndoorTemp);
  ASSERT_EQ(in.size(), 2u);
  // The answer is kept but its time is raised to the newest one held, so the curve does not run
  // backwards.
  EXPECT_EQ(in[1].utcMs, kT0);
  store.OnDecoded(Analog(kT0 - kHour, 3, 3, 3));  // set back an hour: start anew
  in = Everything(store).Of(S::kIndoorTemp);
  // An hour back drops the points held before. Where between 1.5 seconds and an hour the behaviour
  // changes is not fixed by this test.
  ASSERT_EQ(in.size(), 1u);
  EXPECT_EQ(in[0].utcMs, kT0 - kHour);
  EXPECT_EQ(in[0].value, 3);
}

TEST(TrendStore, ClearForgetsEverything) {
  TrendStore store;
  store.OnDecoded(Analog(kT0, 1, 1, 1));
  store.OnDecoded(Parameters(kT0, 1, 1));
  store.Clear();
  EXPECT_FALSE(store.NewestMs());
  for (const auto& curve : Everything(store).series) EXPECT_TRUE(curve.empty());
}

// The mark 25 hours back lies inside the range Everything asks for, so its absence means the store
// itself let it go. No answers are stored: marks are kept without any points.
TEST(TrendStore, PortOpeningsAreKeptForADayAndForgottenWithTheCurves) {
  TrendStore store;
  store.BreakCurves(kT0 - 25 * kHour);
  store.BreakCurves(kT0 - kHour);
  store.BreakCurves(kT0);  // the first one is more than a day older
  EXPECT_EQ(Everything(store).breaks, (std::vector<int64_t>{kT0 - kHour, kT0}));
  store.Clear();
  EXPECT_TRUE(Everything(store).breaks.empty());
}

// -5 / 10 is 0 in integers and loses the sign, and the magnitude of -32768 does not fit int16_t.
// Console time is UTC+8, and -1 ms must round down to the previous second, not towards zero.
TEST(TrendCsv, TenthsAndConsoleTimes) {
  const struct { int16_t tenths; const char* text; } tenths[] = {
      {253, "25.3"}, {-35, "-3.5"}, {-5, "-0.5"}, {0, "0.0"}, {-32768, "-3276.8"}, {32767, "3276.7"}};
  for (const auto& c : tenths) EXPECT_EQ(TenthsText(c.tenths), c.text);
  const struct { int64_t utcMs; const char* text; } times[] = {
      {kT0, "2024-05-01 14:00:00.000"},
      {kT0 + 10 * kHour + 7, "2024-05-02 00:00:00.007"},  // past 16:00 UTC: the next day
      {-1, "1970-01-01 07:59:59.999"},
  };
  for (const auto& c : times) EXPECT_EQ(ConsoleTimeText(c.utcMs), c.text);
}

TEST(TrendCsv, RowsInsideTheRangeByTimeThenCurve) {
  TrendSnapshot s;
  s.fromMs = kT0;
  s.toMs = kT0 + 2000;
  // Initialisers are time, value, min, max and count. The points before fromMs and after toMs must
  // give no row, and of the two at kT0 + 1000 the indoor temperature comes first, in curve order.
  s.series[size_t(S::kIndoorTemp)] = {{kT0 - 1000, 1, 1, 1, 1}, {kT0 + 1000, 253, 240, 260, 50}};
  s.series[size_t(S::kOutdoorTemp)] = {{kT0, -35, -35, -35, 1}, {kT0 + 3000, 1, 1, 1, 1}};
  s.series[size_t(S::kHumiditySetpoint)] = {{kT0 + 1000, 600, 600, 600, 1}};
  // The byte order mark is a literal of its own, because the c of console_time would otherwise be
  // read as another digit of the last hex escape.
  EXPECT_EQ(TrendCsv(s),
            "\xEF\xBB\xBF" "console_time,utc_ms,curve,unit,value,min,max,answers\r\n"
            "2024-05-01 14:00:00.000,1714543200000,outdoor_temp_c,℃,-3.5,-3.5,-3.5,1\r\n"
            "2024-05-01 14:00:01.000,1714543201000,indoor_temp_c,℃,25.3,24.0,26.0,50\r\n"
            "2024-05-01 14:00:01.000,1714543201000,humidity_setpoint_pct,%,60.0,60.0,60.0,1\r\n");
}

}  // namespace
}  // namespace zelvan
