// Untrusted bytes from the line into the response parser: no input may
// crash it, read or write out of bounds, or store past ReceivedInfo.
//
// Input: byte 0 is the request's command code, byte 1 how many times the
// rest arrives (1 to 4, so frames can outgrow the collection buffer), the
// rest the bytes on the line.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "transaction/CommProtocol.h"
#include "protocol/CommandSet.h"
#include "link/RxRingBuffer.h"
#include "util/GbkText.h"

namespace zelvan {
namespace {

class FuzzOwner final : public ProtocolOwner, public Link {
 public:
  explicit FuzzOwner(std::string line) : line_(std::move(line)) {}

  bool LineEmpty() const { return line_.empty(); }

  int ReadAddress() override { return 1; }
  int PrepareInfo(uint8_t cid2) override { return zelvan::PrepareInfo(cid2, records_.settings, records_.command); }
  CommandInfo CommandBytes() override { return records_.command; }
  int Write(const uint8_t*, int n) override { return n; }
  void LogTx(const uint8_t*, int) override {}
  // Delivers the line in chunks as the receive thread would, while parsing.
  RxRingBuffer& Received() override {
    const size_t room = static_cast<size_t>(rx_.Capacity() - rx_.Count());
    const size_t chunk = std::min({line_.size(), room, size_t{50}});
    rx_.Write(reinterpret_cast<const uint8_t*>(line_.data()), static_cast<int32_t>(chunk));
    line_.erase(0, chunk);
    return rx_;
  }
  void LogRx(const uint8_t* chars, int n) override {
    if (n < 0 || n > kCollectBufferSize) std::abort();
    for (int i = 0; i < n; ++i) sink_ += chars[i];
  }
  void InsertReceiveNote(const std::string&) override {}
  void SetProtocolVersion(const std::string& text) override {
    if (text.size() != 4) std::abort();
    records_.info.protocolVersion = text;
  }
  void StoreReceived(const uint8_t* bytes, int n) override {
    if (n < 0 || n > static_cast<int>(records_.received.size())) std::abort();
    std::copy(bytes, bytes + n, records_.received.begin());
  }
  void ShowStatus(const std::string&) override {}
  void DecodeResponse(uint8_t cid2) override {
    zelvan::DecodeResponse(cid2, records_);
    // The version window shows these texts: they must convert safely too.
    sink_ += GbkToUtf8(UntilNul(records_.info.manufacturerName)).size();
  }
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

 private:
  std::string line_;
  RxRingBuffer rx_;
  DeviceRecords records_;
  CommStats stats_;
  uint32_t sink_ = 0;
};

}  // namespace
}  // namespace zelvan

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const uint8_t cid2 = data[0];
  const int repeats = 1 + data[1] % 4;
  const std::string once(reinterpret_cast<const char*>(data + 2), size - 2);
  std::string line;
  for (int i = 0; i < repeats; ++i) line += once;

  zelvan::FuzzOwner owner(line);
  zelvan::CommProtocol protocol(owner, owner);
  // Every call consumes at least one byte while any are left.
  for (size_t calls = 0; calls <= line.size() + 1; ++calls) {
    protocol.ParseResponse(cid2);
    if (owner.LineEmpty() && owner.Received().Count() == 0) break;
  }
  protocol.UpdateStats();
  return 0;
}
