/*
 * Runs the transaction against a simulated unit without real time passing. A write queues the
 * unit's reply, waits set the shared fake clock forward, and Received moves bytes that are due
 * onto the line and from there into the ring buffer. What the protocol reports goes through the
 * stream to the collected records. The helpers at the end build frames with valid length and
 * checksum fields.
 */
#include "support/TestLine.h"

#include <algorithm>
#include <cstdio>

#include "util/GbkText.h"

namespace zelvan {

namespace {
std::string Text(const uint8_t* p, int n) { return std::string(reinterpret_cast<const char*>(p), n); }
}  // namespace

// --- clock ---

int64_t FakeLineClock::Ms(TimePoint t) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}

// With stopAtMs 700, a move to 1000 halts at 700, requests the stop and gives false; a move to
// exactly 700 does the same. std::max keeps time from running backwards when the target is already
// past.
bool FakeLineClock::MoveTo(int64_t ms) {
  if (stopAtMs >= 0 && ms >= stopAtMs) {
    nowMs = std::max(nowMs, stopAtMs);
    if (stop != nullptr) stop->request_stop();
    return false;
  }
  nowMs = std::max(nowMs, ms);
  return true;
}

void FakeLineClock::SleepUntil(TimePoint deadline, const std::stop_token&) {
  // Records the full wait asked for, before the clock moves, even if a stop then cuts it short.
  waits.push_back(static_cast<int>(Ms(deadline) - nowMs));
  MoveTo(Ms(deadline));
  if (afterSleep) afterSleep();
}

// --- link ---

void ScriptedLink::Deliver(const std::string& bytes) {
  rx_.Write(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int32_t>(bytes.size()), clock_.nowMs);
}

int ScriptedLink::Write(const uint8_t* chars, int n) {
  written.push_back(Text(chars, n));
  writeTimes.push_back(clock_.nowMs);
  const size_t k = written.size() - 1;
  // These replies are on the line at once, while those of `unit` are held until their time.
  if (k < replies.size()) line += replies[k];
  if (unit) {
    for (const Arrival& a : unit(static_cast<int>(written.size()), written.back())) {
      scheduled_.emplace_back(clock_.nowMs + a.afterMs, a.bytes);
    }
    // An earlier request's late answer can fall after a newer one's: 600 ms after a write at 0
    // comes behind 50 ms after a write at 500. Stability keeps arrivals of the same time in
    // scripted order.
    std::stable_sort(scheduled_.begin(), scheduled_.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
  }
  return n;
}

void ScriptedLink::ArriveUntil(int64_t untilMs) {
  while (!scheduled_.empty() && scheduled_.front().first <= untilMs) {
    line += scheduled_.front().second;
    scheduled_.erase(scheduled_.begin());
  }
}

int64_t ScriptedLink::NextArrivalMs() const { return scheduled_.empty() ? -1 : scheduled_.front().first; }

RxRingBuffer& ScriptedLink::Received() {
  ArriveUntil(clock_.nowMs);
  const size_t room = static_cast<size_t>(rx_.Capacity() - rx_.Count());
  // Limited to the free room, so a full buffer leaves the rest on the line for a later look. With
  // room enough, 120 characters come as 50, 50 and 20.
  const size_t chunk = std::min({line.size(), room, size_t{50}});
  if (chunk > 0) {
    Deliver(line.substr(0, chunk));
    line.erase(0, chunk);
  }
  return rx_;
}

int64_t ScriptedLink::Ms(RxRingBuffer::Deadline deadline) const {
  return std::chrono::duration_cast<std::chrono::milliseconds>(deadline.time_since_epoch()).count();
}

// As a real line's: over once `awaited` is met, each arrival in its turn.
bool ScriptedLink::WaitFor(Awaited awaited, RxRingBuffer::Deadline deadline, int) {
  const int64_t until = Ms(deadline);
  // Each pass jumps to the next arrival, or to the deadline if none comes by then. Received takes
  // what is due off the schedule, so the loop can't meet the same arrival twice.
  for (;;) {
    if (Received().StillToCome(awaited) == 0) return true;
    const int64_t next = NextArrivalMs();
    const bool arrives = next >= 0 && next <= until;
    // Bytes due by the moment of the stop still count, hence one more look before giving up.
    if (!clock_.MoveTo(arrives ? next : until)) return Received().StillToCome(awaited) == 0;
    if (!arrives) return Received().StillToCome(awaited) == 0;
  }
}

bool ScriptedLink::WaitForBytes(RxRingBuffer::Deadline deadline, int) {
  const int64_t until = Ms(deadline);
  guardWaits.push_back(static_cast<int>(until - clock_.nowMs));
  const int64_t next = NextArrivalMs();
  // Ends at the first arrival, whatever it is; an arrival exactly at the deadline is still picked
  // up by Received.
  clock_.MoveTo(next >= 0 && next < until ? std::max(clock_.nowMs, next) : until);
  return Received().Count() > 0;
}

std::vector<std::string> Collected::Dropped() const {
  std::vector<std::string> out;
  for (const DroppedBytes& d : drops) out.push_back(Chars(d.bytes));
  return out;
}

// --- the line ---

TestLine::TestLine() {
  stream.Subscribe(records);
  clock.stop = &stop;
  clock.afterSleep = [this] {
    // SleepUntil records the wait before calling this, so the first wait gives attempt 1 and
    // onWait gets 0. The count runs on across transactions of the same TestLine.
    const int attempt = static_cast<int>(clock.waits.size());
    if (stopFromAttempt > 0 && attempt >= stopFromAttempt) stop.request_stop();
    if (onWait) onWait(attempt - 1);
  };
}

// records is declared after stream and so destroyed before it; unsubscribing here happens while
// both still exist.
TestLine::~TestLine() { stream.Unsubscribe(records); }

TransactionOutcome TestLine::Transact(uint8_t cid2) {
  return protocol.Transact(link, subscribers.Records().MakeRequest(address, cid2), policy,
                           stop.get_token());
}

void TestLine::Build(uint8_t cid2) {
  protocol.BuildRequest(link, subscribers.Records().MakeRequest(address, cid2));
}

int TestLine::Parse(uint8_t cid2) {
  const int result = protocol.ParseResponse(link, cid2, policy);
  // Handing the attempt to the stream lets the subscribers log and count it; it must follow the
  // parse that fills it in.
  stream.OnAttempt(protocol.LastAttempt());
  return result;
}

std::vector<ParseResult> TestLine::Results() const {
  std::vector<ParseResult> out;
  for (const AttemptRecord& r : records.attempts) out.push_back(r.result);
  return out;
}

// --- frames ---

std::string Hex4(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "%04X", value & 0xFFFF);
  return text;
}

// The checksum is the negated character sum, cut to 16 bits by Hex4: "210160420000" sums to
// 0x0250, giving FDB0.
std::string Frame(const std::string& body) {
  unsigned sum = 0;
  for (unsigned char c : body) sum += c;
  return "~" + body + Hex4(0u - sum) + "\r";
}

std::string ResponseBody(const std::string& info, const std::string& ver, const std::string& cid1,
                         const std::string& rtn) {
  // Counts characters, not bytes, and must fit 12 bits. Twelve characters give digit sum 12, check
  // nibble 4 and the field 400C.
  const unsigned lenid = static_cast<unsigned>(info.size());
  const unsigned lchksum = (0u - ((lenid & 15) + ((lenid >> 4) & 15) + ((lenid >> 8) & 15))) & 15;
  return ver + "01" + cid1 + rtn + Hex4(lchksum << 12 | lenid) + info;
}

std::string Response(const std::string& info) { return Frame(ResponseBody(info)); }

std::string Chars(const std::vector<uint8_t>& bytes) { return std::string(bytes.begin(), bytes.end()); }

}  // namespace zelvan
