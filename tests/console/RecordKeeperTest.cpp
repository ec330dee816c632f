// The records' keeper with several units on the line: each unit's answers
// decode into its own records, so a field one unit has not sent is never
// another's, and the console's records show the unit that answered last.
#include <gtest/gtest.h>

#include <vector>

#include "console/RecordKeeper.h"
#include "protocol/CommandSet.h"
#include "protocol/FrameCodec.h"

namespace zelvan {
namespace {

struct Decoded final : AttemptSubscriber {
  void OnAttempt(const AttemptRecord&) override {}
  void OnDecoded(const DecodedAnswer& answer) override { answers.push_back(answer); }
  std::vector<DecodedAnswer> answers;
};

struct FixedClock final : UtcClock {
  UtcTime Now() const override { return {}; }
  int64_t NowMs() const override { return 1000; }
};

// A valid answer of `address` to `cid2`: RTN 0 and `info` as its INFO (an
// answer is laid out as a request, RTN in CID2's place).
AttemptRecord Answer(uint8_t address, uint8_t cid2, const std::vector<uint8_t>& info) {
  AttemptRecord r;
  r.address = address;
  r.command = cid2;
  r.answer = EncodeRequest(address, 0x00, info.data(), static_cast<int>(info.size())).chars;
  r.result = ParseResult::kOk;
  r.protocolVersion = "0x21";
  return r;
}

TEST(RecordKeeper, EachUnitDecodesIntoItsOwnRecordsAndNoUnitTakesAnothersValues) {
  Decoded decoded;
  FixedClock clock;
  RecordKeeper keeper(decoded, clock);
  // Unit 1 sends its analog values and its switch state; unit 2 only the switch state.
  keeper.OnAttempt(Answer(1, kGetAnalog, std::vector<uint8_t>(24, 0x01)));
  keeper.OnAttempt(Answer(1, kGetSwitchState, {0x01}));
  keeper.OnAttempt(Answer(2, kGetSwitchState, {0x00}));
  ASSERT_EQ(decoded.answers.size(), 3u);
  const std::optional<DeviceRecords> one = keeper.UnitSnapshot(1);
  const std::optional<DeviceRecords> two = keeper.UnitSnapshot(2);
  ASSERT_TRUE(one && two);
  const int16_t unsent = DeviceData{}.indoorTemp;
  EXPECT_EQ(one->data.indoorTemp, 0x0101);  // tenths, from its analog answer
  EXPECT_EQ(two->data.indoorTemp, unsent);  // never unit 1's
  EXPECT_EQ(decoded.answers[2].address, 2);
  EXPECT_EQ(decoded.answers[2].data.indoorTemp, unsent);
  EXPECT_EQ(one->data.powerState, 1);
  EXPECT_EQ(two->data.powerState, 0);
  // The console's records are those of the unit that answered last, whole.
  EXPECT_EQ(keeper.Snapshot().data.indoorTemp, unsent);
  EXPECT_FALSE(keeper.UnitSnapshot(3).has_value());
}

}  // namespace
}  // namespace zelvan
