// A console stand-in for the protocol engine: records every call in order,
// feeds the ring buffer like the receive thread would, and waits without
// sleeping.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "protocol/CommandSet.h"
#include "link/Link.h"
#include "transaction/ProtocolOwner.h"
#include "link/RxRingBuffer.h"

namespace zelvan {

class FakeOwner : public ProtocolOwner, public Link {
 public:
  // --- set up by the test ---
  std::string addressText = "01";
  int baud = 9600;
  DeviceRecords records;
  // Bytes still "on the line": moved into the ring buffer, at most 50 at a
  // time, whenever the parser looks at it, so frames longer than the ring
  // buffer can arrive during one parse.
  std::string line;
  // replies[k] arrives on the line during the wait of attempt k (0-based).
  std::vector<std::string> replies;
  std::function<void(int attempt)> onWait;
  // From this attempt (1-based) on, a stop is requested; 0: never.
  int stopFromAttempt = 0;
  bool fast = false;
  int gapMs = 0;
  // A steady clock that only the waits move: Wait(ms) moves it by ms, the
  // guard's WaitForBytes to the next arrival (or by ms).
  int64_t nowMs = 0;
  // The unit: for the n-th request written (1-based), what arrives and how
  // long after the write.
  struct Arrival {
    int64_t afterMs;
    std::string bytes;
  };
  std::function<std::vector<Arrival>(int request, const std::string& chars)> unit;
  // A stop is requested from this clock time on; -1: never.
  int64_t stopAtMs = -1;

  // --- recorded ---
  std::vector<std::string> events;  // every owner call, in order
  std::vector<std::string> written;
  std::vector<std::string> txLines;  // LogTx bytes
  std::vector<std::string> rxLines;  // LogRx characters
  std::vector<std::string> statuses;
  std::vector<std::string> notes;
  std::vector<int> waits;
  std::vector<AttemptRecord> attempts;  // as published
  std::vector<uint8_t> decoded;         // codes of the published answers
  std::vector<std::string> discarded;   // bytes dropped before a request
  std::vector<DroppedBytes> drops;      // as published
  std::vector<int64_t> writeTimes;      // clock time of each request written
  std::vector<int> guardWaits;          // each WaitForBytes asked for, in ms
  std::vector<int32_t> fails;
  std::vector<int> storedCounts;
  std::vector<RefreshRequest> refreshes;
  CommStats stats;
  std::string sentShown, answeredShown, failureShown, rateShown;  // empty until first shown

  void Deliver(const std::string& bytes);  // straight into the ring buffer
  RxRingBuffer& Rx() { return rx_; }

  int ReadAddress() override;
  int PrepareInfo(uint8_t cid2) override;
  CommandInfo CommandBytes() override { return records.command; }
  int Write(const uint8_t* chars, int n) override;
  void LogTx(const uint8_t* bytes, int n) override;
  RxRingBuffer& Received() override;
  void LogRx(const uint8_t* chars, int n) override;
  void InsertReceiveNote(const std::string& note) override;
  void SetProtocolVersion(const std::string& text) override;
  void StoreReceived(const uint8_t* bytes, int n) override;
  void ShowStatus(const std::string& text) override;
  void DecodeResponse(uint8_t cid2) override;
  CommStats& Stats() override { return stats; }
  void ShowSentCount(uint32_t n) override;
  void ShowAnsweredCount(uint32_t n) override;
  void ShowFailureCount(uint32_t n) override;
  void ShowFailureRate(const std::string& text) override;
  void EnableSendButton() override { events.push_back("Enable"); }
  void LogFail(int32_t failures) override;
  int Rate() const override { return baud; }
  bool Lost() const override { return false; }
  void Wait(int ms) override;
  void PublishAttempt(const AttemptRecord& record) override {
    attempts.push_back(record);
  }
  void PublishDecoded(uint8_t cid2) override { decoded.push_back(cid2); }
  bool FastMode() override { return fast; }
  void LogDiscarded(const uint8_t* bytes, int n) override {
    discarded.emplace_back(reinterpret_cast<const char*>(bytes), static_cast<size_t>(n));
  }
  void PublishDropped(const DroppedBytes& drop) override { drops.push_back(drop); }
  bool WaitForBytes(int ms) override;
  int64_t SteadyNowMs() override { return nowMs; }
  int GapMs() override { return gapMs; }
  bool StopRequested() override {
    return (stopFromAttempt > 0 && static_cast<int>(waits.size()) >= stopFromAttempt) ||
           (stopAtMs >= 0 && nowMs >= stopAtMs);
  }

 private:
  // Moves the unit's bytes due by `nowMs` onto the line.
  void ArriveUntilNow();

  RxRingBuffer rx_;
  std::vector<std::pair<int64_t, std::string>> scheduled_;  // (clock time, bytes)
};

// Test frames: SOI, the body, its checksum in four uppercase hex digits, EOI.
std::string Frame(const std::string& body);
// A response body: VER ADR CID1 RTN, LENGTH for `info`, then `info`.
std::string ResponseBody(const std::string& info, const std::string& ver = "21",
                         const std::string& cid1 = "60", const std::string& rtn = "00");
std::string Response(const std::string& info);
std::string Hex4(unsigned value);

}  // namespace zelvan
