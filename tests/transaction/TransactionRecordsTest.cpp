// The transaction's seam: over a line in memory, each way a transaction
// can go is told by exactly these records, in this order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/TestLine.h"

namespace zelvan {
namespace {

const std::string kAnswer = "~21016000400C00FD0226FFDDFAD7\r";  // 0x42's
const std::string kBadChecksum = "~21016000400C00FD0226FFDEFAD7\r";

// Every record as one short word, in the order reported.
class Trace final : public AttemptSubscriber {
 public:
  std::vector<std::string> lines;
  void OnSent(const SentRequest& r) override { lines.push_back("sent " + std::to_string(r.attempt)); }
  void OnAttempt(const AttemptRecord& r) override {
    lines.push_back("attempt " + std::to_string(r.attempt) + " " + ResultName(r.result));
  }
  void OnDecoded(const DecodedAnswer&) override { lines.push_back("decoded"); }
  void OnDropped(const DroppedBytes& d) override { lines.push_back("dropped " + std::to_string(d.bytes.size())); }
  void OnTransaction(const TransactionOutcome& o) override {
    static const char* const kEnds[] = {"answered", "unanswered", "stopped", "lost"};
    lines.push_back(std::string("end ") + kEnds[static_cast<int>(o.end)] + " after " +
                    std::to_string(o.attempts));
  }
};

TEST(TransactionRecords, EachOutcomeIsToldByItsRecordsInOrder) {
  using Lines = std::vector<std::string>;
  const struct {
    const char* what;
    bool fast;
    std::vector<std::string> replies;  // by request written
    std::string leftover;              // on the line before the transaction
    bool lost;
    int stopFrom;  // the wait from which a stop is asked; 0: none
    Lines records;
    int lateMs = 0;  // the first request's answer this long after its write; later ones in time
  } cases[] = {
      {"answered at once", false, {kAnswer}, "", false, 0,
       {"sent 1", "attempt 1 ok", "decoded", "end answered after 1"}},
      {"answered on the retry", false, {"", kAnswer}, "", false, 0,
       {"sent 1", "attempt 1 no_answer", "sent 2", "attempt 2 ok", "decoded", "end answered after 2"}},
      {"silent", false, {}, "", false, 0,
       {"sent 1", "attempt 1 no_answer", "sent 2", "attempt 2 no_answer", "sent 3", "attempt 3 no_answer",
        "sent 4", "attempt 4 no_answer", "end unanswered after 4"}},
      {"a bad frame, then silence", false, {kBadChecksum}, "", false, 0,
       {"sent 1", "attempt 1 bad_checksum", "sent 2", "attempt 2 no_answer", "sent 3", "attempt 3 no_answer",
        "sent 4", "attempt 4 no_answer", "end unanswered after 4"}},
      {"half a frame, then the answer", false, {kAnswer.substr(0, 12), kAnswer}, "", false, 0,
       {"sent 1", "attempt 1 incomplete", "sent 2", "attempt 2 ok", "decoded", "end answered after 2"}},
      {"stopped in the second wait", false, {}, "", false, 2,
       {"sent 1", "attempt 1 no_answer", "sent 2", "attempt 2 no_answer", "end stopped after 2"}},
      {"the line gone", false, {kAnswer}, "", true, 0, {"end lost after 0"}},
      {"fast: a leftover dropped, then answered", true, {kAnswer}, kAnswer, false, 0,
       {"dropped 30", "sent 1", "attempt 1 ok", "decoded", "end answered after 1"}},
      {"fast: another command's answer refused", true, {Response("01"), kAnswer}, "", false, 0,
       {"sent 1", "attempt 1 late_or_foreign", "sent 2", "attempt 2 ok", "decoded", "end answered after 2"}},
      {"fast: a late answer dropped in the guard", true, {}, "", false, 0,
       {"sent 1", "attempt 1 no_answer", "dropped 30", "sent 2", "attempt 2 ok", "decoded",
        "end answered after 2"}, 600},
  };
  for (const auto& c : cases) {
    TestLine t;
    Trace trace;
    t.stream.Subscribe(trace);
    t.policy.fast = c.fast;
    t.link.replies = c.replies;
    t.link.lost = c.lost;
    t.stopFromAttempt = c.stopFrom;
    if (!c.leftover.empty()) t.link.Deliver(c.leftover);
    if (c.lateMs > 0) {
      t.link.unit = [&c](int n, const std::string&) {
        return std::vector<ScriptedLink::Arrival>{{n == 1 ? c.lateMs : 50, kAnswer}};
      };
    }
    t.Transact(0x42);
    EXPECT_EQ(trace.lines, c.records) << c.what;
    t.stream.Unsubscribe(trace);
  }
}

// Each attempt's record carries what the logs and files need of it.
TEST(TransactionRecords, AnAttemptRecordCarriesBothFramesItsTimesAndItsTransaction) {
  TestLine t;
  t.link.replies = {"", kAnswer};
  t.Transact(0x42);
  t.Transact(0x42);  // a second transaction, unanswered
  ASSERT_GE(t.records.attempts.size(), 2u);
  const AttemptRecord& first = t.records.attempts[0];
  const AttemptRecord& second = t.records.attempts[1];
  EXPECT_EQ(first.transactionId, 1u);
  EXPECT_EQ(second.transactionId, 1u);
  EXPECT_EQ(t.records.attempts.back().transactionId, 2u);
  EXPECT_EQ(Chars(second.request), "~210160420000FDB0\r");
  EXPECT_EQ(Chars(second.answer), kAnswer);
  EXPECT_EQ(second.returnCode, 0);
  EXPECT_EQ(second.protocolVersion, "0x21");
  EXPECT_TRUE(first.protocolVersion.empty());
  EXPECT_EQ(second.writtenUtcMs, t.utc.NowMs());
  // The send log's form of the request: the frame's byte values.
  EXPECT_EQ(t.records.sent[0].bytes,
            (std::vector<uint8_t>{0x7E, 0x21, 0x01, 0x60, 0x42, 0x00, 0x00, 0xFD, 0xB0, 0x0D}));
}

}  // namespace
}  // namespace zelvan
