// What the transaction needs from the console that owns it, besides the
// line: the boxes and records a request is built from, the log, the
// records an answer is stored into, and the statistics' display. The
// console implements it; tests use a double.
#pragma once

#include <cstdint>
#include <string>

#include "transaction/CommStats.h"
#include "util/SteadyMs.h"
#include "protocol/DeviceRecords.h"
#include "transaction/AttemptRecord.h"

namespace zelvan {

class ProtocolOwner {
 public:
  virtual ~ProtocolOwner() = default;

  // --- used by BuildRequest ---
  virtual int ReadAddress() = 0;                 // address box as a number
  virtual int PrepareInfo(uint8_t cid2) = 0;     // fills CommandInfo
  virtual CommandInfo CommandBytes() = 0;        // the INFO to send
  virtual void LogTx(const uint8_t* bytes, int n) = 0;

  // --- used by ParseResponse ---
  virtual void LogRx(const uint8_t* chars, int n) = 0;
  virtual void InsertReceiveNote(const std::string& note) = 0;  // no line end
  virtual void SetProtocolVersion(const std::string& text) = 0;
  // Overwrites ReceivedInfo bytes 0..n-1 (n <= 100); older bytes past them stay.
  virtual void StoreReceived(const uint8_t* bytes, int n) = 0;
  virtual void ShowStatus(const std::string& text) = 0;          // "OK"/"FALSE"
  virtual void DecodeResponse(uint8_t cid2) = 0;

  // --- used by the transaction and its statistics ---
  virtual CommStats& Stats() = 0;  // CommProtocol guards it with its own lock
  virtual void ShowSentCount(uint32_t n) = 0;
  virtual void ShowAnsweredCount(uint32_t n) = 0;
  virtual void ShowFailureCount(uint32_t n) = 0;
  virtual void ShowFailureRate(const std::string& text) = 0;
  virtual void EnableSendButton() = 0;
  virtual void LogFail(int32_t failures) = 0;
  virtual void Wait(int ms) = 0;  // the transaction's wait for the answer
  // --- the record of every attempt (nobody listens by default) ---
  virtual int64_t NowUtcMs() { return 0; }
  virtual void PublishAttempt(const AttemptRecord& /*record*/) {}
  // After the attempt record of a valid answer to `cid2`, once decoded.
  virtual void PublishDecoded(uint8_t /*cid2*/) {}
  // Fast mode: the wait ends at a whole frame, only an answer that fits
  // the command is taken, and before each request what is on the line is
  // dropped, after an unanswered attempt until the line has been quiet.
  virtual bool FastMode() { return false; }
  // Bytes dropped before a fast-mode request, for the receive log.
  virtual void LogDiscarded(const uint8_t* /*bytes*/, int /*n*/) {}
  virtual void PublishDropped(const DroppedBytes& /*drop*/) {}
  // The quiet-line guard's wait: until bytes arrive on the line or `ms`
  // pass (a stop or close ends it sooner); true when bytes arrived.
  virtual bool WaitForBytes(int /*ms*/) { return false; }
  // The clock the guard is reckoned on.
  virtual int64_t SteadyNowMs() { return SteadyMs(); }
  // Added to the guard: the pause the console keeps between transactions.
  virtual int GapMs() { return 0; }

  // Asked after each unanswered attempt: true ends the transaction as
  // failed without sending again (the console is being stopped).
  virtual bool StopRequested() { return false; }
};

}  // namespace zelvan
