/*
 * Plays both the console and the serial line for the protocol engine, on a clock that moves only
 * in the two wait methods. Bytes come from the scripted replies or from the unit's scheduled
 * arrivals, collect in the line string, and pass in small chunks into the ring buffer when the
 * parser asks for it. Owner calls leave a text entry in one shared event list besides their own
 * lists, so a test can check order as well as content. The helpers at the end build answers with a
 * valid LENGTH and checksum.
 */
#include "FakeOwner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "transaction/CommProtocol.h"
#include "util/NumberFormat.h"

namespace zelvan {

namespace {

std::string Text(const uint8_t* p, int n) { return std::string(reinterpret_cast<const char*>(p), n); }

}  // namespace

void FakeOwner::Deliver(const std::string& bytes) {
  rx_.Write(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<int32_t>(bytes.size()));
}

int FakeOwner::ReadAddress() { return ReadDialogInt(addressText); }

// The qualifier reaches the free function; inside the class the bare name finds this one-parameter
// member instead.
int FakeOwner::PrepareInfo(uint8_t cid2) { return zelvan::PrepareInfo(cid2, records.settings, records.command); }

int FakeOwner::Write(const uint8_t* chars, int n) {
  written.push_back(Text(chars, n));
  writeTimes.push_back(nowMs);
  events.push_back("Write");
  if (unit) {
    // The request is already recorded, so its number counts from 1. Delays become clock times
    // here: a request written at 1100 with a delay of 600 is due at 1700.
    for (const Arrival& a : unit(static_cast<int>(written.size()), written.back())) {
      scheduled_.emplace_back(nowMs + a.afterMs, a.bytes);
    }
    // Only the front entry is looked at later, so a late answer to an older request must be merged
    // by time. The stable sort keeps bytes due at the same time in the order they were scheduled.
    std::stable_sort(scheduled_.begin(), scheduled_.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
  }
  return n;
}

void FakeOwner::ArriveUntilNow() {
  while (!scheduled_.empty() && scheduled_.front().first <= nowMs) {
    line += scheduled_.front().second;
    scheduled_.erase(scheduled_.begin());
  }
}

// Ends at the earliest of the timeout, the stop and the next arrival. From 500 with a wait of 500,
// a stop at 700 leaves the clock at 700 instead of 1000.
bool FakeOwner::WaitForBytes(int ms) {
  guardWaits.push_back(ms);
  events.push_back("Guard:" + std::to_string(ms));
  int64_t until = nowMs + ms;
  if (stopAtMs > nowMs) until = std::min(until, stopAtMs);  // a stop cuts it short
  // An arrival already due ends the wait at once; the inner maximum keeps the clock from running
  // backwards.
  if (!scheduled_.empty()) until = std::min(until, std::max(nowMs, scheduled_.front().first));
  nowMs = until;
  ArriveUntilNow();
  return !line.empty() || rx_.Count() > 0;
}

void FakeOwner::LogTx(const uint8_t* bytes, int n) {
  txLines.push_back(Text(bytes, n));
  events.push_back("LogTx");
}

RxRingBuffer& FakeOwner::Received() {
  // A chunk never exceeds the free room, and the rest stays on the line for the next call. A frame
  // of 1000 characters therefore needs at least 20 calls.
  const size_t room = static_cast<size_t>(rx_.Capacity() - rx_.Count());
  const size_t chunk = std::min({line.size(), room, size_t{50}});
  if (chunk > 0) {
    Deliver(line.substr(0, chunk));
    line.erase(0, chunk);
  }
  return rx_;
}

void FakeOwner::LogRx(const uint8_t* chars, int n) {
  rxLines.push_back(Text(chars, n));
  events.push_back("LogRx:" + std::to_string(n));
}

void FakeOwner::InsertReceiveNote(const std::string& note) {
  notes.push_back(note);
  events.push_back("Note:" + note);
}

void FakeOwner::SetProtocolVersion(const std::string& text) {
  records.info.protocolVersion = text;
  events.push_back("Version:" + text);
}

void FakeOwner::StoreReceived(const uint8_t* bytes, int n) {
  EXPECT_GE(n, 0);
  EXPECT_LE(n, static_cast<int>(records.received.size()));
  std::copy(bytes, bytes + n, records.received.begin());
  storedCounts.push_back(n);
  events.push_back("Store:" + std::to_string(n));
}

void FakeOwner::ShowStatus(const std::string& text) {
  statuses.push_back(text);
  events.push_back("Status:" + text);
}

void FakeOwner::DecodeResponse(uint8_t cid2) {
  refreshes.push_back(zelvan::DecodeResponse(cid2, records));
  char code[8];
  std::snprintf(code, sizeof code, "%02X", cid2);
  events.push_back(std::string("Decode:") + code);
}

void FakeOwner::ShowSentCount(uint32_t n) {
  sentShown = std::to_string(n);
  events.push_back("Sent:" + sentShown);
}

void FakeOwner::ShowAnsweredCount(uint32_t n) {
  answeredShown = std::to_string(n);
  events.push_back("Answered:" + answeredShown);
}

void FakeOwner::ShowFailureCount(uint32_t n) {
  failureShown = std::to_string(n);
  events.push_back("Failures:" + failureShown);
}

void FakeOwner::ShowFailureRate(const std::string& text) {
  rateShown = text;
  events.push_back("Rate:" + text);
}

void FakeOwner::LogFail(int32_t failures) {
  fails.push_back(failures);
  events.push_back("Fail:" + std::to_string(failures));
}

void FakeOwner::Wait(int ms) {
  const int attempt = static_cast<int>(waits.size());
  waits.push_back(ms);
  events.push_back("Wait:" + std::to_string(ms));
  // The count of earlier waits picks the reply, so a transaction's first wait takes reply 0. With
  // no reply left, the attempt stays silent.
  if (static_cast<size_t>(attempt) < replies.size()) line += replies[static_cast<size_t>(attempt)];
  nowMs += ms;
  ArriveUntilNow();
  // Runs after the clock and the arrivals, so the hook sees the state at the wait's end.
  if (onWait) onWait(attempt);
}

std::string Hex4(unsigned value) {
  char text[8];
  std::snprintf(text, sizeof text, "%04X", value & 0xFFFF);
  return text;
}

std::string Frame(const std::string& body) {
  unsigned sum = 0;
  for (unsigned char c : body) sum += c;
  // The checksum is the negated character sum, cut to 16 bits, without SOI and EOI. The characters
  // of 210160420000 add up to 0x250, which gives FDB0.
  return "~" + body + Hex4(0u - sum) + "\r";
}

std::string ResponseBody(const std::string& info, const std::string& ver, const std::string& cid1,
                         const std::string& rtn) {
  const unsigned lenid = static_cast<unsigned>(info.size());
  // The top nibble makes the four LENGTH nibbles sum to 0 modulo 16. For 12 INFO characters the
  // length is 00C, the nibble is 16 - 12 = 4, and LENGTH reads 400C.
  const unsigned lchksum = (0u - ((lenid & 15) + ((lenid >> 4) & 15) + ((lenid >> 8) & 15))) & 15;
  return ver + "01" + cid1 + rtn + Hex4(lchksum << 12 | lenid) + info;
}

std::string Response(const std::string& info) { return Frame(ResponseBody(info)); }

}  // namespace zelvan
