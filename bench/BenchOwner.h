// A console stand-in for timing the frame codec alone: the records and a
// ring buffer, no port, no logs, no waits.
#pragma once

#include <cstdint>
#include <string>

#include "link/Link.h"
#include "transaction/ProtocolOwner.h"
#include "link/RxRingBuffer.h"

namespace zelvan::bench {

// Serves as protocol owner and as line in one object, so a request and its answer pass through
// memory alone. Received() hands out the one rx_ buffer, so whoever fills it and whoever drains it
// share its state. The command's bytes and the protocol version go into records_, the counters
// live in stats_, and the logging, display and wait hooks return at once.
class BenchOwner final : public ProtocolOwner, public Link {
 public:
  int ReadAddress() override { return 1; }
  int PrepareInfo(uint8_t cid2) override;
  CommandInfo CommandBytes() override { return records_.command; }
  int Write(const uint8_t* chars, int n) override;
  void LogTx(const uint8_t*, int) override {}
  RxRingBuffer& Received() override { return rx_; }
  void LogRx(const uint8_t*, int) override {}
  void InsertReceiveNote(const std::string&) override {}
  void SetProtocolVersion(const std::string& text) override { records_.info.protocolVersion = text; }
  void StoreReceived(const uint8_t* bytes, int n) override;
  void ShowStatus(const std::string&) override {}
  void DecodeResponse(uint8_t cid2) override;
  CommStats& Stats() override { return stats_; }
  void ShowSentCount(uint32_t) override {}
  void ShowAnsweredCount(uint32_t) override {}
  void ShowFailureCount(uint32_t) override {}
  void ShowFailureRate(const std::string&) override {}
  void EnableSendButton() override {}
  void LogFail(int32_t) override {}
  int Rate() const override { return 9600; }
  bool Lost() const override { return false; }
  void Wait(int) override {}

  int WrittenChars() const { return written_; }
  // A reference into this object, not a copy: it follows later answers and must not outlive the
  // owner.
  const DeviceRecords& Records() const { return records_; }

 private:
  DeviceRecords records_;
  CommStats stats_;
  RxRingBuffer rx_;
  int written_ = 0;
};

}  // namespace zelvan::bench
