// What stands between the unit and the line: cutting requests out of the
// byte stream, faulting answers, and timing what goes out.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "protocol/FrameCodec.h"
#include "tools/sim/FaultInjector.h"
#include "tools/sim/LinePacer.h"
#include "tools/sim/OutputQueue.h"
#include "tools/sim/RequestScanner.h"
#include "tools/sim/SimDevice.h"

namespace zelvan::sim {
namespace {

// The header digits are summed as characters, not as numbers: "210160420000" adds up to 592
// (0x0250), and 0x10000 - 0x0250 gives the CHKSUM FDB0. The next request's code is one higher, so
// its CHKSUM is one lower, FDAF.
const std::string kReq42 = "~210160420000FDB0\r";
const std::string kReq43 = "~210160430000FDAF\r";
// 30 characters: SOI, eight header digits, LENGTH 400C, 12 characters of INFO, CHKSUM and EOI. The
// line timings below use this length.
const std::string kAnswer42 = "~21016000400C00FD0226FFDDFAD7\r";
// The explicit size of 52 is needed because the text holds NULs: built from the pointer alone, the
// string would end at the first one.
const std::string kAnswer51 =
    std::string("~21016000C022ZV-SIM\0\0\0\0V1.0Zelvan Sim \xD4\xF3\xB6\xFB\xCE\xC4\0\0\0F211\r", 52);

// One scanner takes all the reads of a case, so what it keeps between two Feed calls is tested as
// well.
std::vector<std::string> Scan(const std::vector<std::string>& reads) {
  RequestScanner scanner;
  std::vector<std::string> frames;
  for (const auto& r : reads) scanner.Feed(reinterpret_cast<const uint8_t*>(r.data()), r.size(), frames);
  return frames;
}

TEST(RequestScanner, FindsRequestsInWhateverArrives) {
  struct Case {
    const char* what;
    std::vector<std::string> reads;
    std::vector<std::string> frames;
  };
  // 301 characters with no EOI. The case feeds it once unended and once ended by an EOI, and
  // neither may come out as a frame or hide the request after it.
  const std::string overlong = "~" + std::string(300, '7');
  // The noise holds a NUL, hence its explicit size of 6. It also holds an EOI, which must not
  // yield a frame because no SOI came before it.
  const std::vector<Case> cases = {
      {"noise before", {std::string("\x01\xFF\r\0ab", 6) + kReq42}, {kReq42}},
      {"one byte per read", [] {
         std::vector<std::string> r;
         for (char c : kReq42) r.emplace_back(1, c);
         return r;
       }(), {kReq42}},
      {"split across reads", {kReq42.substr(0, 7), kReq42.substr(7)}, {kReq42}},
      {"two in one read", {kReq42 + kReq43}, {kReq42, kReq43}},
      {"SOI restarts a cut-off frame", {"~210160" + kReq43}, {kReq43}},
      {"overlong frame dropped, next one found", {overlong, overlong + "\r", kReq42}, {kReq42}},
      {"EOI alone is noise", {"\r\r0D\r"}, {}},
      {"unfinished frame stays pending", {kReq42.substr(0, 10)}, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(Scan(c.reads), c.frames) << c.what;
}

TEST(RequestScanner, ScannerAndUnitSurviveAnyBytes) {
  // Mostly the characters a frame is made of, so that many candidate
  // frames get as far as the unit's checks.
  using namespace std::string_literals;
  // The s suffix keeps the length of the literal, so the NUL in it is a drawn character and not
  // the end. SOI and EOI stand in it twice to make frame boundaries more frequent.
  const std::string alphabet = "~~\r\r0123456789ABCDEF0123456789ABCDEFa\x00\xFF"s;
  // With a fixed seed the same bytes come on every run, so a failure can be repeated.
  std::mt19937 random(7);
  RequestScanner scanner;
  SimDevice device(SimDeviceConfig{}, 0);
  std::vector<std::string> frames;
  size_t answered = 0;
  for (int read = 0; read < 2000; ++read) {
    std::string bytes(1 + random() % 64, '\0');
    for (char& c : bytes) c = alphabet[random() % alphabet.size()];
    // The SOI of this request discards whatever the random bytes left pending, so it comes through
    // whole each time.
    if (read % 50 == 0) bytes += "~210160420000FDB0\r";
    frames.clear();
    scanner.Feed(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), frames);
    for (const auto& f : frames) {
      ASSERT_LE(f.size(), kMaxRequestChars);
      const SimReply r = device.Handle(f, read);
      // An empty frame means the unit stays silent, which is a valid outcome for a damaged
      // request.
      if (r.frame.empty()) continue;
      ++answered;
      EXPECT_EQ(r.frame.front(), '~');
      EXPECT_EQ(r.frame.back(), '\r');
    }
  }
  // Reads 0, 50, ... 1950 carry a good request, which makes 40. Random frames that happen to pass
  // would only add to that.
  EXPECT_GE(answered, 40u);
}

// Needs a frame with its SOI, CHKSUM and EOI in place. The sum covers n - 6 characters from index
// 1, leaving out SOI, four CHKSUM digits and EOI: for 30 characters that is 1 to 24, and the
// digits are read from 25 to 28. The count is cast to one byte, so n - 6 must not pass 255.
bool ChecksumHolds(const std::string& f) {
  const size_t n = f.size();
  const auto sum = static_cast<uint16_t>(
      Checksum(reinterpret_cast<const uint8_t*>(f.data() + 1), static_cast<uint8_t>(n - 6)));
  const auto hi = HexPairToByte(f[n - 5], f[n - 4]);
  const auto lo = HexPairToByte(f[n - 3], f[n - 2]);
  return sum == (hi << 8 | lo);
}

TEST(FaultInjector, SameSeedFaultsTheSameAnswers) {
  const FaultRates rates{0.3, 0.3, 0.3, 0.3};
  FaultInjector a(42, rates);
  FaultInjector b(42, rates);
  FaultInjector other(43, rates);
  // Two seeds may well agree on a single answer, so the difference is collected over all 50 rounds
  // and checked once at the end.
  bool differs = false;
  for (int i = 0; i < 50; ++i) {
    const Delivery x = a.Shape(kAnswer42);
    const Delivery y = b.Shape(kAnswer42);
    const Delivery z = other.Shape(kAnswer42);
    EXPECT_EQ(x.dropped, y.dropped);
    EXPECT_EQ(x.first, y.first);
    EXPECT_EQ(x.second, y.second);
    EXPECT_EQ(x.gapMs, y.gapMs);
    differs = differs || x.dropped != z.dropped || x.first != z.first;
  }
  EXPECT_TRUE(differs);
}

// A rate of 1.0 makes one fault certain while the others stay at 0, so whatever differs from the
// answer is the work of that fault alone.
TEST(FaultInjector, EachFaultDoesOnlyWhatItSays) {
  for (const std::string& answer : {kAnswer42, kAnswer51}) {
    FaultInjector none(1, FaultRates{});
    const Delivery clean = none.Shape(answer);
    EXPECT_FALSE(clean.dropped);
    EXPECT_EQ(clean.first, answer);
    EXPECT_TRUE(clean.second.empty());

    FaultInjector drop(1, FaultRates{1.0, 0, 0, 0});
    EXPECT_TRUE(drop.Shape(answer).dropped);

    FaultInjector corrupt(1, FaultRates{0, 1.0, 0, 0});
    FaultInjector noise(1, FaultRates{0, 0, 1.0, 0});
    FaultInjector split(1, FaultRates{0, 0, 0, 1.0});
    for (int i = 0; i < 200; ++i) {
      const Delivery c = corrupt.Shape(answer);
      ASSERT_EQ(c.first.size(), answer.size());
      size_t changed = 0;
      for (size_t k = 0; k < answer.size(); ++k) {
        if (c.first[k] == answer[k]) continue;
        ++changed;
        // SOI is at 0, the header at 1 to 8 and LENGTH at 9 to 12, so INFO starts at 13. The upper
        // bound spares the EOI: in the 30-character answer the change must fall within 13 to 28.
        // The frame can then still be cut out and fails on its checksum.
        EXPECT_GE(k, 13u);  // INFO or CHKSUM only
        EXPECT_LE(k, answer.size() - 2);
      }
      EXPECT_EQ(changed, 1u);
      EXPECT_FALSE(ChecksumHolds(c.first));

      const Delivery n = noise.Shape(answer);
      ASSERT_GE(n.noiseBytes, 1u);
      ASSERT_LE(n.noiseBytes, 8u);
      EXPECT_EQ(n.first.substr(n.noiseBytes), answer);
      // The noise must hold no SOI of its own, or a reader would start a frame too early.
      EXPECT_EQ(n.first.find('~'), n.noiseBytes);

      const Delivery s = split.Shape(answer);
      EXPECT_FALSE(s.first.empty());
      EXPECT_FALSE(s.second.empty());
      EXPECT_EQ(s.first + s.second, answer);
      EXPECT_GE(s.gapMs, 1);
      EXPECT_LE(s.gapMs, 10);
    }
  }
}

TEST(OutputQueue, ChunksLeaveInOrderWhenDue) {
  OutputQueue q(1024);
  // With nothing queued there is nothing to wait for; -1 is what poll takes as no timeout.
  EXPECT_EQ(q.TimeoutMs(0), -1);
  // The third argument marks the last chunk of an answer, and Consume returns true when such a
  // chunk has gone out completely.
  ASSERT_TRUE(q.Push("first", 100, false));
  ASSERT_TRUE(q.Push("second", 50, true));  // queued later: may not overtake
  EXPECT_EQ(q.TimeoutMs(90), 10);
  EXPECT_TRUE(q.Due(99).empty());
  EXPECT_EQ(q.Due(100), "first");
  EXPECT_FALSE(q.Consume(5));  // part of an answer only
  // The second chunk was due at 50, so at 100 the wait is 0 and not -50: a negative value would
  // read as no timeout.
  EXPECT_EQ(q.TimeoutMs(100), 0);
  EXPECT_EQ(q.Due(100), "second");
  EXPECT_FALSE(q.Consume(2));  // a short write
  EXPECT_EQ(q.Due(100), "cond");
  EXPECT_TRUE(q.Consume(4));
  EXPECT_TRUE(q.Empty());
}

TEST(OutputQueue, RefusesWhatPassesItsCapacity) {
  OutputQueue q(10);
  EXPECT_TRUE(q.Push("123456", 0, true));
  // 6 bytes are waiting, and 5 more would make 11 of 10. After 3 are consumed, 3 + 5 = 8 fits, so
  // room counts unsent bytes only.
  EXPECT_FALSE(q.Fits(5));
  EXPECT_FALSE(q.Push("12345", 0, true));
  q.Consume(3);
  EXPECT_TRUE(q.Push("12345", 0, true));
  // Both chunks are due, yet Due gives just the rest of the front one; chunks are not joined.
  EXPECT_EQ(q.Due(0), "456");
}

std::string Joined(const std::vector<PacedChunk>& chunks) {
  std::string all;
  for (const auto& c : chunks) all += c.bytes;
  return all;
}

TEST(LinePacer, LastByteLandsAfterTheWireTimeOfTheWholeAnswer) {
  struct Case {
    int baud;
    size_t chars;
    int64_t lastDueMs;  // ready at 1000; ceil(chars * 10 * 1000 / rate)
  };
  // 30 characters at 9600 baud take 300 * 1000 / 9600 = 31.25 ms, rounded up to 32, hence 1032.
  // Rounding down would deliver the last byte before the wire could.
  const std::vector<Case> cases = {
      {9600, 30, 1032},    {1200, 30, 1250},   {1200, 52, 1434}, {115200, 52, 1005},
      {300, 1, 1034},      {0, 30, 1032},  // unknown or B0: 9600
      {-1, 30, 1032},
  };
  for (const auto& c : cases) {
    LinePacer pacer;
    const std::string bytes(c.chars, 'A');
    const auto chunks = pacer.Schedule(bytes, 1000, c.baud);
    ASSERT_FALSE(chunks.empty()) << c.baud;
    EXPECT_EQ(Joined(chunks), bytes) << c.baud;
    EXPECT_EQ(chunks.back().dueMs, c.lastDueMs) << c.baud << " baud, " << c.chars;
    EXPECT_EQ(pacer.LineFreeMs(), c.lastDueMs);
    // Every byte no earlier than the wire can carry it, one chunk per ms.
    size_t sent = 0;
    for (size_t i = 0; i < chunks.size(); ++i) {
      sent += chunks[i].bytes.size();
      const int baud = LinePacer::EffectiveBaud(c.baud);
      // The limit is multiplied out by the rate, so no division can round away a chunk that is a
      // fraction of a millisecond early.
      EXPECT_GE((chunks[i].dueMs - 1000) * baud, static_cast<int64_t>(sent) * 10 * 1000) << i;
      if (i > 0) {
        EXPECT_GT(chunks[i].dueMs, chunks[i - 1].dueMs) << i;
      }
    }
  }
}

TEST(LinePacer, AnAnswerWaitsForTheLineToBeFree) {
  LinePacer pacer;
  EXPECT_EQ(pacer.Schedule(std::string(30, 'A'), 1000, 1200).back().dueMs, 1250);
  // Ready while the first is still going out: starts when it is through.
  const auto second = pacer.Schedule(std::string(30, 'B'), 1010, 1200);
  // One character at 1200 baud takes 8.33 ms, rounded up to 9, counted from 1250 when the line is
  // free and not from 1010 when the answer was ready.
  EXPECT_EQ(second.front().dueMs, 1250 + 9);
  EXPECT_EQ(second.back().dueMs, 1500);
  // Ready after the line went quiet: starts then.
  EXPECT_EQ(pacer.Schedule("C", 2000, 9600).back().dueMs, 2002);
  // An empty answer takes no wire time: it gives no chunks and leaves the line free since 2002,
  // not since 3000.
  EXPECT_TRUE(pacer.Schedule("", 3000, 9600).empty());
  EXPECT_EQ(pacer.LineFreeMs(), 2002);
}

}  // namespace
}  // namespace zelvan::sim
