// What the metrics of one line hold at a moment: per unit the decoded
// values, alarms and device texts, per command the counts and answer times,
// and the port's state. Plain values, copied out under the subscriber's lock
// and rendered outside it.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "insight/metrics/ValueGauges.h"
#include "protocol/ParseResult.h"

namespace zelvan {

// Upper bounds of the answer-time buckets in ms: a unit answers within tens
// of ms at 9600 baud, a device server adds the network's time, and the
// console's longest wait is a few seconds.
inline constexpr std::array<int32_t, 10> kAnswerBucketsMs{5,   10,  25,   50,   100,
                                                          250, 500, 1000, 2500, 5000};
// ParseResult's members, kOk first: the failures are counted by the others.
inline constexpr size_t kResultCount = static_cast<size_t>(kLastParseResult) + 1;
inline constexpr size_t kTransactionEnds = 4;  // TransactionEnd's members

struct CommandCounts {
  uint64_t requests = 0;  // requests written, repeats included
  uint64_t answers = 0;   // valid answers
  std::array<uint64_t, kResultCount> failures{};  // attempts by result; [kOk] stays 0
  std::array<uint64_t, kTransactionEnds> transactions{};  // by how they ended
  uint64_t drops = 0;     // fast mode: the line cleared before a request
  // Valid answers' times: per bucket (not cumulative), then beyond the last.
  std::array<uint64_t, kAnswerBucketsMs.size() + 1> timeBuckets{};
  uint64_t timedAnswers = 0;
  int64_t timeSumMs = 0;
};

struct UnitInfoTexts {
  std::string collectorName;  // UTF-8, up to the first NUL, as the unit sent it
  std::string softwareVersion;
  std::string manufacturerName;
};

struct UnitMetrics {
  std::map<uint8_t, CommandCounts> commands;  // by CID2
  std::array<double, kValueGauges.size()> values{};
  std::bitset<kValueGauges.size()> known;  // which values a unit's answer has set
  std::optional<std::array<bool, 24>> alarms;  // by entry - 1, once 0x82 was answered
  std::optional<UnitInfoTexts> info;  // once 0x51 was answered
  int64_t lastAnswerUtcMs = -1;
};

enum class MetricsPortState : uint8_t { kClosed, kOpen, kLost };

// The publisher's figures, when the run publishes to a broker.
struct BrokerFigures {
  bool connected = false;
  uint64_t published = 0;
  uint64_t dropped = 0;
  uint64_t queued = 0;  // records waiting for the broker
};

struct MetricsSnapshot {
  std::string line;  // the port's name
  MetricsPortState port = MetricsPortState::kClosed;
  uint64_t portLosses = 0;
  std::map<uint8_t, UnitMetrics> units;  // by address
  std::optional<BrokerFigures> broker;
};

}  // namespace zelvan
