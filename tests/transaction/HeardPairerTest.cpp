// The pairer of heard frames: each scenario is what a listener hears, and
// when, and the records it must give, written one word each:
//   S<txn>.<attempt>       a heard request
//   A<txn>.<attempt>:<result>[@ms]  its attempt, with the answer time
//   T<txn>:<end>            the transaction's outcome
//   late@ms stray noise:N bad  the strays
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "protocol/FrameCodec.h"
#include "transaction/HeardPairer.h"
#include "transaction/HeardScanner.h"

namespace zelvan {
namespace {

// Turns the pairer's callbacks into one line of words that a scenario compares as a whole. Listen
// sends the chunks through the scanner and hands the frames to the pairer, which calls back here;
// each call appends a word, so the comparison checks the order of the callbacks as well as their
// content.
class Words final : public AttemptSubscriber {
 public:
  std::string text;
  void OnSent(const SentRequest& s) override {
    Add("S" + std::to_string(s.transactionId) + "." + std::to_string(s.attempt) +
        (s.requestCheck == ParseResult::kOk ? "" : std::string(":") + ResultName(s.requestCheck)));
    EXPECT_TRUE(s.heard);
  }
  void OnAttempt(const AttemptRecord& r) override {
    // A negative answerMs means that there is no answer time, and the @ part is left out; 0 is a
    // real time and would be written @0.
    Add("A" + std::to_string(r.transactionId) + "." + std::to_string(r.attempt) + ":" + ResultName(r.result) +
        (r.answerMs >= 0 ? "@" + std::to_string(r.answerMs) : ""));
    EXPECT_TRUE(r.heard);
  }
  void OnTransaction(const TransactionOutcome& o) override {
    const char* end = o.end == TransactionEnd::kAnswered     ? "answered"
                      : o.end == TransactionEnd::kStopped    ? "stopped"
                                                             : "unanswered";
    Add("T" + std::to_string(o.id) + ":" + end);
  }
  void OnStray(const HeardStray& s) override {
    switch (s.kind) {
      // The time counts from the request, not from the end of the wait: a request at 1000 and an
      // answer at 1900 give late@900.
      case StrayKind::kLateAnswer: Add("late@" + std::to_string(s.afterMs)); break;
      case StrayKind::kUnsolicited: Add("stray"); break;
      case StrayKind::kNoise: Add("noise:" + std::to_string(s.noiseBytes)); break;
      case StrayKind::kUnreadable: Add("bad"); break;
    }
  }

 private:
  void Add(const std::string& word) { text += (text.empty() ? "" : " ") + word; }
};

// Requests and answers share one frame layout, so the request encoder makes both: the code is the
// command in a request and the return code, 0x00, in an answer.
std::string Frame(uint8_t address, uint8_t code, std::vector<uint8_t> info = {}) {
  const EncodedRequest e = EncodeRequest(address, code, info.data(), static_cast<int>(info.size()));
  return std::string(e.chars.begin(), e.chars.end());
}
// A valid answer to 0x43 (one INFO byte) and one to 0x42 (six).
std::string Answer43(uint8_t address) { return Frame(address, 0x00, {0x01}); }
std::string Answer42(uint8_t address) { return Frame(address, 0x00, {1, 2, 3, 4, 5, 6}); }

struct Heard {
  int64_t atMs;  // when its last byte came
  std::string bytes;
};

struct Scenario {
  const char* name;
  std::vector<Heard> heard;
  // Decides how a request still open ends: with the 500 ms wait, one heard at 1000 is unanswered
  // when this is 5000 but stopped when it is 1100.
  int64_t endMs;  // Finish
  const char* records;
};

std::string Corrupt(std::string frame) {
  // The last character is the EOI and the four before it are the checksum, so size - 3 is its
  // third digit. Swapping 0 for 1, or anything else for 0, changes the digit in every case and
  // leaves it a hex digit.
  frame[frame.size() - 3] = frame[frame.size() - 3] == '0' ? '1' : '0';  // in CHKSUM
  return frame;
}

// Each chunk's bytes all arrive at its time; the wait is 500 ms.
std::string Listen(const Scenario& s) {
  Words words;
  HeardPairer pairer(words, 500);
  // Lives across the chunks, since a frame may begin in one and end in the next; the split answer
  // is timed by its last part, 1015 - 1000 = 15 ms.
  HeardScanner scanner;
  for (const Heard& h : s.heard) {
    std::vector<HeardFrameBytes> frames;
    const std::vector<int64_t> times(h.bytes.size(), h.atMs);
    scanner.Push(reinterpret_cast<const uint8_t*>(h.bytes.data()), times.data(), static_cast<int>(h.bytes.size()),
                 frames);
    // Frames go to the pairer before its clock moves to the chunk's time. A chunk with no bytes,
    // such as the one at 1600, yields no frame and serves only to move the clock.
    for (const HeardFrameBytes& f : frames) pairer.Take(f, 0);
    pairer.Advance(h.atMs, 0);
  }
  // Closes whatever is still open; without it the scenario that ends at 1100 would stop at S1.1
  // and give no attempt or outcome.
  pairer.Finish(s.endMs, 0);
  return words.text;
}

const std::vector<Scenario>& Scenarios() {
  // The transaction numbers follow from what ends a transaction. Four attempts are the limit, so
  // the fifth equal request at 2400 is S2.1 and its answer at 2410 takes 10 ms. A request to
  // another address ends the open one at once: after 1005 the answer from address 1 at 1040 is a
  // stray, though it comes within 500 ms, and the one from address 2 at 1060 takes 55 ms.
  static const std::vector<Scenario> kScenarios = {
      {"AnswerWithinItsWaitPairsWithItsRequest",
       {{1000, Frame(1, 0x43)}, {1040, Answer43(1)}}, 5000,
       "S1.1 A1.1:ok@40 T1:answered"},
      {"RequestWithNoAnswerIsUnansweredWhenItsWaitIsOver",
       {{1000, Frame(1, 0x43)}, {1600, ""}}, 5000,
       "S1.1 A1.1:no_answer"
       " T1:unanswered"},
      {"RepeatedRequestAfterSilenceIsTheSameTransactionsRetry",
       {{1000, Frame(1, 0x43)}, {1600, Frame(1, 0x43)}, {1650, Answer43(1)}}, 5000,
       "S1.1 A1.1:no_answer S1.2 A1.2:ok@50 T1:answered"},
      {"FourFailedAttemptsEndTheTransaction",
       {{0, Frame(1, 0x43)}, {600, Frame(1, 0x43)}, {1200, Frame(1, 0x43)}, {1800, Frame(1, 0x43)},
        {2400, Frame(1, 0x43)}, {2410, Answer43(1)}}, 5000,
       "S1.1 A1.1:no_answer S1.2 A1.2:no_answer S1.3 A1.3:no_answer S1.4 A1.4:no_answer T1:unanswered"
       " S2.1 A2.1:ok@10 T2:answered"},
      {"AnotherCommandEndsAFailedTransaction",
       {{1000, Frame(1, 0x43)}, {1100, Corrupt(Answer43(1))}, {1200, Frame(1, 0x42)}, {1230, Answer42(1)}}, 5000,
       "S1.1 A1.1:bad_checksum@100 T1:unanswered S2.1 A2.1:ok@30 T2:answered"},
      {"AnswerAfterTheWaitIsLate",
       {{1000, Frame(1, 0x43)}, {1900, Answer43(1)}}, 5000,
       "S1.1 A1.1:no_answer late@900 T1:unanswered"},
      {"AnswerWithNoRequestIsUnsolicited",
       {{1000, Answer43(1)}}, 5000, "stray"},
      {"AnswerFromAnotherAddressIsNotTheRequestsAnswer",
       {{1000, Frame(1, 0x43)}, {1020, Answer43(2)}}, 5000,
       "S1.1 stray A1.1:no_answer T1:unanswered"},
      {"AnswerThatDoesNotFitTheCommandAnswersAnotherRequest",
       {{1000, Frame(1, 0x43)}, {1020, Answer42(1)}}, 5000,
       "S1.1 A1.1:late_or_foreign@20 T1:unanswered"},
      {"BytesOutsideFramesAreNoiseBeforeTheFrame",
       {{1000, "xyz" + Frame(1, 0x43)}, {1010, "\x01\x02" + Answer43(1)}}, 5000,
       "noise:3 S1.1 noise:2 A1.1:ok@10 T1:answered"},
      {"FrameCutShortBySoiIsNoiseAndTheNextFrameStands",
       {{1000, Frame(1, 0x43).substr(0, 10) + Frame(1, 0x43)}, {1010, Answer43(1)}}, 5000,
       "noise:10 S1.1 A1.1:ok@10 T1:answered"},
      {"RequestWithBadChecksumIsHeardAndLeftUnanswered",
       {{1000, Corrupt(Frame(1, 0x43))}}, 1200, "S1.1:bad_checksum A1.1:no_answer T1:stopped"},
      {"TooShortFrameIsUnreadable",
       {{1000, "~21\r"}}, 5000, "bad"},
      {"SplitFrameIsOneFrame",
       {{1000, Frame(1, 0x43)}, {1005, Answer43(1).substr(0, 7)}, {1015, Answer43(1).substr(7)}}, 5000,
       "S1.1 A1.1:ok@15 T1:answered"},
      {"TwoMastersAtOnceLeaveTheFirstRequestUnansweredAndItsAnswerStray",
       {{1000, Frame(1, 0x43)}, {1005, Frame(2, 0x42)}, {1040, Answer43(1)}, {1060, Answer42(2)}}, 5000,
       "S1.1 A1.1:no_answer T1:unanswered S2.1 stray A2.1:ok@55 T2:answered"},
      {"RequestStillWithinItsWaitAtTheEndIsStopped",
       {{1000, Frame(1, 0x43)}}, 1100, "S1.1 A1.1:no_answer T1:stopped"},
  };
  return kScenarios;
}

class HeardPairerTest : public ::testing::TestWithParam<Scenario> {};

TEST_P(HeardPairerTest, GivesTheExchangesAMasterHad) { EXPECT_EQ(Listen(GetParam()), GetParam().records); }

// The scenario's name becomes part of the test's name, where gtest takes only letters, digits and
// underscores and wants no duplicates, so a new scenario must keep to that.
INSTANTIATE_TEST_SUITE_P(Heard, HeardPairerTest, ::testing::ValuesIn(Scenarios()),
                         [](const auto& info) { return std::string(info.param.name); });

// A line that never stops talking without a frame: noise comes out in
// bounded chunks, and what the scanner holds stays bounded.
TEST(HeardScannerTest, EndlessNoiseComesOutInChunksOfBoundedSize) {
  HeardScanner scanner;
  std::vector<HeardFrameBytes> out;
  const std::vector<uint8_t> noise(100000, '5');
  scanner.Push(noise.data(), nullptr, static_cast<int>(noise.size()), out);
  ASSERT_EQ(out.size(), noise.size() / HeardScanner::kNoiseChunk);
  for (const HeardFrameBytes& f : out) {
    EXPECT_TRUE(f.chars.empty());
    EXPECT_EQ(f.noiseBytes, HeardScanner::kNoiseChunk);
  }
}

// An SOI followed by hex for ever: the frame under way is given up at the
// scanner's buffer, counted as noise, never grown past it.
TEST(HeardScannerTest, FrameWithNoEndIsNoiseAtTheBuffersLength) {
  HeardScanner scanner;
  std::vector<HeardFrameBytes> out;
  std::vector<uint8_t> endless(5000, '3');
  endless[0] = kSoi;
  scanner.Push(endless.data(), nullptr, static_cast<int>(endless.size()), out);
  int noise = 0;
  for (const HeardFrameBytes& f : out) {
    EXPECT_TRUE(f.chars.empty());
    noise += f.noiseBytes;
  }
  // Every byte must be either reported or still pending, the SOI included, so none is lost or
  // counted twice when the frame is given up.
  EXPECT_EQ(noise + scanner.PendingNoise(), 5000);
}

}  // namespace
}  // namespace zelvan
