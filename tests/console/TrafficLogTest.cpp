/*
 * Checks the text of the console's send, receive and failure logs, down to each line break, and
 * the limit at which a log is emptied. The first tests call a TrafficLog directly and read the
 * three fake edits it writes to. The last one works from the other end: it feeds records through a
 * RecordStream to the standard subscribers and compares the lines of all three logs in one common
 * order. A fixed clock makes the time stamps predictable.
 */
#include "console/TrafficLog.h"

#include <gtest/gtest.h>

#include <functional>
#include <iterator>

#include "console/StandardSubscribers.h"
#include "support/FakeView.h"
#include "transaction/RecordStream.h"
#include "util/GbkText.h"

namespace zelvan {
namespace {

// An edit whose insertion point stays at the end of its text.
class FakeLogView : public LogView {
 public:
  // Measured in CP936, where a Chinese character counts as two, and not in the bytes of the UTF-8
  // string; the limit tests depend on this.
  int TextLength() override { return Cp936Length(text); }
  void Insert(const std::string& t) override { text += t; }
  void Clear() override { text.clear(); }
  std::string text;
};

// The views and the clock come before the log, which is built from them.
struct Logs {
  FakeLogView send, receive, fail;
  FixedUtcClock clock{UtcTime{2012, 7, 9, 6, 3, 27}};
  TrafficLog log{send, receive, fail, clock};
};

const uint8_t kRequest[] = {0x7E, 0x21, 0x01, 0x60, 0x42, 0x00, 0x00, 0xFD, 0xB0, 0x0D};
// The answer is kept as the characters on the line, 18 with the leading ~ and the closing \r, so
// its Rx line shows the code of each character: '2' appears as 32.
const std::string kAnswer = "~210160000000FDB6\r";

const uint8_t* Chars(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

TEST(TrafficLog, TimeStampShowsUtcPlus8WithoutDate) {
  // Eight hours are added and the hour wraps at 24: 17:30:05 gives 25 - 24 = 1, hence 01:30:05,
  // and 16:00:00 gives exactly 00:00:00.
  const struct { int h, m, s; const char* stamp; } cases[] = {
      {6, 3, 27, "(14:03:27)"}, {17, 30, 5, "(01:30:05)"}, {23, 59, 59, "(07:59:59)"},
      {16, 0, 0, "(00:00:00)"}, {0, 0, 0, "(08:00:00)"},
  };
  for (const auto& c : cases) {
    Logs logs;
    logs.clock.Set(UtcTime{2012, 12, 31, c.h, c.m, c.s});
    std::string text = "x";
    logs.log.TimeStamp(text);
    EXPECT_EQ(text, std::string("x") + c.stamp);
  }
}

TEST(TrafficLog, HexByteAndTwoDigitAppend) {
  // Digits are lower case with a leading zero, and the "-" shows that the text is appended to, not
  // replaced.
  const struct { uint8_t value; const char* hex; } hex[] = {{0x00, "00"}, {0x7E, "7e"}, {0xAB, "ab"}, {0xFF, "ff"}};
  for (const auto& c : hex) {
    std::string t = "-";
    TrafficLog::HexByte(c.value, t);
    EXPECT_EQ(t, std::string("-") + c.hex);
  }
  // Only the last two digits are written, so 123 becomes "23".
  const struct { int value; const char* text; } two[] = {{5, "05"}, {59, "59"}, {0, "00"}, {99, "99"}, {123, "23"}};
  for (const auto& c : two) {
    std::string t;
    TrafficLog::TwoDigit(c.value, t);
    EXPECT_EQ(t, c.text) << c.value;
  }
}

TEST(TrafficLog, LinesHaveTheConsoleFormats) {
  Logs logs;
  logs.log.LogTx(kRequest, 10);
  logs.log.LogFail(3);
  logs.clock.Set(UtcTime{2012, 7, 9, 6, 3, 28});
  // Text already in the receive log makes the Rx line open with a line break of its own; the Tx
  // and Fail lines have none in front.
  logs.receive.text = "x";
  logs.log.LogRx(Chars(kAnswer), static_cast<int>(kAnswer.size()));
  EXPECT_EQ(logs.send.text, "Tx:7e 21 01 60 42 00 00 fd b0 0d (14:03:27)\r\n");
  EXPECT_EQ(logs.fail.text, "Fail(3):(14:03:27)\r\n");
  EXPECT_EQ(logs.receive.text, "x\r\nRx:7e 32 31 30 31 36 30 30 30 30 30 30 30 46 44 42 36 0d (14:03:28)\r\n");
}

// "Tx:" is 3 characters, each byte takes 3 with its space, and the stamp and the line break take
// 10 + 2. A frame of 10 + k bytes thus gives 3 + 3 * (10 + k) + 12 = 3k + 45.
TEST(TrafficLog, TxLineOfKInfoBytesIs3kPlus45Long) {
  for (int k : {0, 1, 3, 7}) {
    Logs logs;
    std::vector<uint8_t> frame(static_cast<size_t>(10 + k), 0x11);
    logs.log.LogTx(frame.data(), 10 + k);
    EXPECT_EQ(static_cast<int>(logs.send.text.size()), 3 * k + 45) << k;
  }
}

TEST(TrafficLog, RxLineOpensNewLineUnlessLogIsEmpty) {
  Logs logs;
  logs.log.LogRx(nullptr, 0);
  EXPECT_EQ(logs.receive.text, "Rx:(14:03:27)\r\n");
  // A note is inserted without a line break at its end, so the next Rx line has to bring one or it
  // would run on behind the note.
  logs.log.InsertReceiveNote(kNoteNoData);
  logs.log.LogRx(Chars("~\r"), 2);
  EXPECT_EQ(logs.receive.text, "Rx:(14:03:27)\r\n(没有收到有效数据)\r\nRx:7e 0d (14:03:27)\r\n");

  logs.receive.text = kNoteMatched;  // a log holding nothing but a note
  logs.log.LogRx(nullptr, 0);
  EXPECT_EQ(logs.receive.text, std::string(kNoteMatched) + "\r\nRx:(14:03:27)\r\n");

  // Whether the line break is needed must follow from the view's present text: the log has written
  // lines before, yet after this Clear the next line starts like the first.
  logs.receive.Clear();  // the operator empties it
  logs.log.LogRx(nullptr, 0);
  EXPECT_EQ(logs.receive.text, "Rx:(14:03:27)\r\n");
}

TEST(TrafficLog, FailLineWritesCountInDecimal) {
  const struct { int32_t failures; const char* line; } cases[] = {
      {0, "Fail(0):(14:03:27)\r\n"}, {12, "Fail(12):(14:03:27)\r\n"}, {123456, "Fail(123456):(14:03:27)\r\n"}};
  for (const auto& c : cases) {
    Logs logs;
    logs.log.LogFail(c.failures);
    EXPECT_EQ(logs.fail.text, c.line);
  }
}

TEST(TrafficLog, LogReachingLimitIsEmptiedWithItsNewLine) {
  // A log is emptied when the new line brings it to 1024 or more, and that line goes too. With a
  // Tx line of 45, 979 before gives 1024 and is emptied, while 978 gives 1023 and stays.
  const struct { size_t before; bool emptied; } cases[] = {{1024 - 45, true}, {1024 - 46, false}, {2000, true}};
  for (const auto& c : cases) {
    Logs logs;
    logs.send.text.assign(c.before, 'a');
    logs.log.LogTx(kRequest, 10);
    EXPECT_EQ(logs.send.text.empty(), c.emptied) << c.before;
    // The same sums for the shorter line: 979 + 45 - 20 = 1004, and 20 more make 1024.
    logs.fail.text.assign(c.before + 45 - 20, 'a');  // a Fail(3) line is 20 characters
    logs.log.LogFail(3);
    EXPECT_EQ(logs.fail.text.empty(), c.emptied) << c.before;
  }
}

TEST(TrafficLog, LimitCountsChineseCharactersAsTwo) {
  // "\r\nRx:(hh:mm:ss)\r\n" is 17 characters.
  const std::string chinese503 = [] {
    std::string s;
    for (int i = 0; i < 503; ++i) s += "中";
    return s;
  }();
  Logs reaching;  // 1006 + 1 + 17 = 1024
  reaching.receive.text = chinese503 + "x";
  reaching.log.LogRx(nullptr, 0);
  EXPECT_TRUE(reaching.receive.text.empty());

  Logs below;  // 1006 + 17 = 1023, though its UTF-8 bytes are far more
  // At three bytes a character the text is already 1509 bytes long, so a count of bytes would
  // empty this log.
  below.receive.text = chinese503;
  below.log.LogRx(nullptr, 0);
  EXPECT_EQ(below.receive.TextLength(), 1023);
}

TEST(TrafficLog, NoteIgnoresLimit) {
  Logs logs;
  logs.receive.text.assign(1020, 'a');
  logs.log.InsertReceiveNote(kNoteMatched);
  // The note adds 10: four Chinese characters at two each and the two brackets. The log may
  // therefore stand above the limit until the next line is written.
  EXPECT_EQ(logs.receive.TextLength(), 1030);
  logs.log.LogRx(nullptr, 0);  // the next line empties it
  EXPECT_TRUE(logs.receive.text.empty());
}

}  // namespace
}  // namespace zelvan

namespace zelvan {
namespace {

// The log's seam: a sequence of records in, exactly these lines out, in
// the one order a single output (the CLI's) shows them. The Fail lines
// come from the snapshot's keeper, which keeps the counts.
using Feed = std::function<void(AttemptSubscriber&)>;

// Each of these makers returns a function that hands one record to a subscriber later, so a case
// can list its records as data.
Feed Sent() {
  return [](AttemptSubscriber& s) {
    SentRequest r;
    r.bytes.assign(std::begin(kRequest), std::end(kRequest));
    s.OnSent(r);
  };
}
Feed Judged(ParseResult result, const std::string& answer = {}) {
  // The result and the answer are captured by copy, because the feed runs after this call has
  // ended and its arguments are gone.
  return [=](AttemptSubscriber& s) {
    AttemptRecord r;
    r.command = 0x4F;
    r.result = result;
    r.answer.assign(answer.begin(), answer.end());
    s.OnAttempt(r);
  };
}
Feed Dropped(const std::string& bytes) {
  return [=](AttemptSubscriber& s) {
    DroppedBytes d;
    d.bytes.assign(bytes.begin(), bytes.end());
    s.OnDropped(d);
  };
}
Feed Port(PortChange change) {
  return [=](AttemptSubscriber& s) {
    // The event's time differs from the clock's 06:03:27 on purpose: the Lost line must show
    // 13:59:58, which is 05:59:58 plus eight hours.
    s.OnPort(PortEvent{change, "/dev/ttyUSB0", 0, UtcTime{2012, 7, 9, 5, 59, 58}});
  };
}
Feed Cleared() {
  return [](AttemptSubscriber& s) { s.OnStatsCleared(0); };
}

TEST(TrafficLog, ARecordSequenceBecomesExactlyTheseLines) {
  const std::string tx = "send Tx:7e 21 01 60 42 00 00 fd b0 0d (14:03:27)";
  const std::string rxAnswer =
      "recv Rx:7e 32 31 30 31 36 30 30 30 30 30 30 30 46 44 42 36 0d (14:03:27)";
  // Each expected line starts with the log it went to, and the order runs across all three logs.
  // The failure count goes on over answered requests and starts again at 1 after a clear.
  const struct {
    const char* what;
    std::vector<Feed> records;
    std::vector<std::string> lines;
  } cases[] = {
      {"answered", {Sent(), Judged(ParseResult::kOk, kAnswer)}, {tx, rxAnswer, "recv (命令一致)"}},
      {"silent, then answered",
       {Sent(), Judged(ParseResult::kNoFrame), Sent(), Judged(ParseResult::kOk, kAnswer)},
       {tx, "recv Rx:(14:03:27)", "recv (没有收到有效数据)", "fail Fail(1):(14:03:27)", tx, rxAnswer,
        "recv (命令一致)"}},
      {"incomplete: logged as silence",
       {Sent(), Judged(ParseResult::kIncomplete, "~2101")},
       {tx, "recv Rx:(14:03:27)", "recv (没有收到有效数据)", "fail Fail(1):(14:03:27)"}},
      {"a bad frame: its line, no note",
       {Sent(), Judged(ParseResult::kBadChecksum, "~\r")},
       {tx, "recv Rx:7e 0d (14:03:27)", "fail Fail(1):(14:03:27)"}},
      {"dropped before a fast request", {Dropped("ab"), Sent()}, {"recv Drop:61 62 (14:03:27)", tx}},
      // Nothing was sent: the note alone, and no failure counted.
      {"a line never quiet in the guard",
       {Sent(), Judged(ParseResult::kNoFrame), Dropped("U"), Judged(ParseResult::kLineNeverQuiet)},
       {tx, "recv Rx:(14:03:27)", "recv (没有收到有效数据)", "fail Fail(1):(14:03:27)",
        "recv Drop:55 (14:03:27)", "recv (线路不静，未发送)"}},
      {"two failures, a clear, one more",
       {Sent(), Judged(ParseResult::kNoFrame), Sent(), Judged(ParseResult::kNoFrame), Cleared(), Sent(),
        Judged(ParseResult::kNoFrame)},
       {tx, "recv Rx:(14:03:27)", "recv (没有收到有效数据)", "fail Fail(1):(14:03:27)", tx,
        "recv Rx:(14:03:27)", "recv (没有收到有效数据)", "fail Fail(2):(14:03:27)", tx, "recv Rx:(14:03:27)",
        "recv (没有收到有效数据)", "fail Fail(1):(14:03:27)"}},
      // Only the console's letting go of a lost port is logged, stamped when it went.
      {"the port opened, lost, let go",
       {Port(PortChange::kOpened), Port(PortChange::kLost), Port(PortChange::kReleased),
        Port(PortChange::kClosed)},
       {"fail Lost(/dev/ttyUSB0):(13:59:58)"}},
  };
  for (const auto& c : cases) {
    // Everything is built anew for each case, so the failure count starts from 0 and no log holds
    // earlier text.
    test::FakeView view;
    FixedUtcClock clock{UtcTime{2012, 7, 9, 6, 3, 27}};
    RecordStream stream;
    StandardSubscribers subscribers(stream, view, clock);
    // Records enter through the stream, not through the log, so the subscribers' own order decides
    // which line comes first, such as the receive lines before the Fail line.
    for (const Feed& record : c.records) record(stream);
    EXPECT_EQ(view.Ordered(), c.lines) << c.what;
  }
}

}  // namespace
}  // namespace zelvan
