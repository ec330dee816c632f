// The transaction over a line in memory: a scripted unit whose bytes come
// on a clock that only the waits move, every record the transaction
// reports, and the console's standard subscribers deriving the records,
// logs and totals from them, as the console wires them.
#pragma once

#include <cstdint>
#include <functional>
#include <stop_token>
#include <string>
#include <vector>

#include "support/FakeView.h"
#include "console/StandardSubscribers.h"
#include "link/Link.h"
#include "link/RxRingBuffer.h"
#include "transaction/CommProtocol.h"
#include "transaction/LineClock.h"
#include "transaction/RecordStream.h"
#include "util/UtcClock.h"

namespace zelvan {

// Time that moves only when waited on; waits are recorded, and the test
// plays the unit during each fixed wait.
class FakeLineClock final : public LineClock {
 public:
  int64_t nowMs = 1000000;  // past 0: an answer time is told from the write's
  std::vector<int> waits;   // each fixed wait, in ms
  std::function<void()> afterSleep;  // the test's turn after each fixed wait
  // A stop is asked from this clock time on (-1: never), of `stop`.
  int64_t stopAtMs = -1;
  std::stop_source* stop = nullptr;

  TimePoint Now() const override { return TimePoint(std::chrono::milliseconds(nowMs)); }
  void SleepUntil(TimePoint deadline, const std::stop_token& stop) override;
  static int64_t Ms(TimePoint t);
  // Moves the time to `ms`, or to the stop's time if that comes first;
  // false when the stop came.
  bool MoveTo(int64_t ms);
};

// The unit's side of the line, on that clock.
class ScriptedLink final : public Link {
 public:
  explicit ScriptedLink(FakeLineClock& clock) : clock_(clock) {}
  int baud = 9600;
  bool lost = false;
  // Bytes still on the line: moved into the ring buffer, at most 50 at a
  // time, whenever the parser looks at it, so frames longer than the ring
  // buffer can arrive during one parse.
  std::string line;
  // For the n-th request written (1-based), what arrives and how long
  // after the write.
  struct Arrival {
    int64_t afterMs;
    std::string bytes;
  };
  std::function<std::vector<Arrival>(int request, const std::string& chars)> unit;
  std::vector<std::string> written;
  std::vector<int64_t> writeTimes;
  // replies[k] arrives on the line with the k-th request written (0-based).
  std::vector<std::string> replies;
  std::vector<int> guardWaits;  // each quiet-line wait asked for, in ms

  void Deliver(const std::string& bytes);  // straight into the ring buffer
  RxRingBuffer& Rx() { return rx_; }
  // Moves the unit's bytes due by `untilMs` onto the line, and the time there.
  void ArriveUntil(int64_t untilMs);
  int64_t NextArrivalMs() const;  // -1: none scheduled

  int Write(const uint8_t* chars, int n) override;
  RxRingBuffer& Received() override;
  int Rate() const override { return baud; }
  bool Lost() const override { return lost; }
  bool WaitFor(Awaited awaited, RxRingBuffer::Deadline deadline, int cancelFd) override;
  bool WaitForBytes(RxRingBuffer::Deadline deadline, int cancelFd) override;

 private:
  int64_t Ms(RxRingBuffer::Deadline deadline) const;

  FakeLineClock& clock_;
  RxRingBuffer rx_;
  std::vector<std::pair<int64_t, std::string>> scheduled_;  // (clock time, bytes)
};

// Every record, as reported.
class Collected final : public AttemptSubscriber {
 public:
  std::vector<SentRequest> sent;
  std::vector<AttemptRecord> attempts;
  std::vector<uint8_t> decoded;  // codes of the decoded answers
  std::vector<DroppedBytes> drops;
  std::vector<TransactionOutcome> outcomes;
  void OnSent(const SentRequest& r) override { sent.push_back(r); }
  void OnAttempt(const AttemptRecord& r) override { attempts.push_back(r); }
  void OnDecoded(const DecodedAnswer& a) override { decoded.push_back(a.command); }
  void OnDropped(const DroppedBytes& d) override { drops.push_back(d); }
  void OnTransaction(const TransactionOutcome& o) override { outcomes.push_back(o); }
  std::vector<std::string> Dropped() const;
};

struct TestLine {
  TestLine();
  ~TestLine();

  // The request's values and how it waits, as the console would give them.
  uint8_t address = 1;
  WaitPolicy policy;
  std::function<void(int attempt)> onWait;  // after the k-th fixed wait (0-based)
  int stopFromAttempt = 0;  // from this attempt's wait (1-based) on, a stop is asked; 0: never

  TransactionOutcome Transact(uint8_t cid2);
  // One attempt's steps, each reported as the transaction reports them.
  void Build(uint8_t cid2);
  int Parse(uint8_t cid2);

  DeviceRecords Records() const { return subscribers.Records().Snapshot(); }
  void Edit(const std::function<void(DeviceRecords&)>& edit) { subscribers.Records().Edit(edit); }
  CommStats Stats() const { return subscribers.Snapshot().Stats(); }
  void ClearStats() { stream.OnStatsCleared(0); }
  std::vector<ParseResult> Results() const;

  FakeLineClock clock;
  ScriptedLink link{clock};
  FixedUtcClock utc{UtcTime{2012, 7, 9, 6, 3, 27}};
  test::FakeView view;
  RecordStream stream;
  StandardSubscribers subscribers{stream, view, utc};
  Collected records;
  CommProtocol protocol{stream, clock, utc};
  std::stop_source stop;
};

// Test frames: SOI, the body, its checksum in four uppercase hex digits, EOI.
std::string Frame(const std::string& body);
// A response body: VER ADR CID1 RTN, LENGTH for `info`, then `info`.
std::string ResponseBody(const std::string& info, const std::string& ver = "21",
                         const std::string& cid1 = "60", const std::string& rtn = "00");
std::string Response(const std::string& info);
std::string Hex4(unsigned value);
std::string Chars(const std::vector<uint8_t>& bytes);

}  // namespace zelvan
