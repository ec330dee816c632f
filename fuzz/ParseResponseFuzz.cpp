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

#include "console/RecordKeeper.h"
#include "link/Link.h"
#include "link/RxRingBuffer.h"
#include "protocol/CommandSet.h"
#include "transaction/CommProtocol.h"
#include "util/GbkText.h"

namespace zelvan {
namespace {

// Delivers the line in chunks as the receive thread would, while parsing.
class FuzzLink final : public Link {
 public:
  explicit FuzzLink(std::string line) : line_(std::move(line)) {}
  bool LineEmpty() const { return line_.empty(); }
  int Write(const uint8_t*, int n) override { return n; }
  RxRingBuffer& Received() override {
    const size_t room = static_cast<size_t>(rx_.Capacity() - rx_.Count());
    const size_t chunk = std::min({line_.size(), room, size_t{50}});
    rx_.Write(reinterpret_cast<const uint8_t*>(line_.data()), static_cast<int32_t>(chunk));
    line_.erase(0, chunk);
    return rx_;
  }
  int Rate() const override { return 9600; }
  bool Lost() const override { return false; }

 private:
  std::string line_;
  RxRingBuffer rx_;
};

// What the records carry stays within its bounds, and the texts the version
// window shows convert safely.
class Checks final : public AttemptSubscriber {
 public:
  void OnAttempt(const AttemptRecord& r) override {
    if (r.answer.size() > static_cast<size_t>(kCollectBufferSize)) std::abort();
    if (!r.protocolVersion.empty() && r.protocolVersion.size() != 4) std::abort();
  }
  void OnDecoded(const DecodedAnswer& a) override {
    sink_ += GbkToUtf8(UntilNul(a.info.manufacturerName)).size();
    sink_ += GbkToUtf8(UntilNul(a.info.collectorName)).size();
  }

 private:
  size_t sink_ = 0;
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

  zelvan::FuzzLink link(line);
  zelvan::Checks checks;
  zelvan::FixedUtcClock utc;
  zelvan::LineClock clock;
  // The records' keeper stores and decodes each valid answer as the console does.
  zelvan::RecordKeeper records(checks, utc);
  zelvan::CommProtocol protocol(checks, clock, utc);
  // Every call consumes at least one byte while any are left.
  for (size_t calls = 0; calls <= line.size() + 1; ++calls) {
    protocol.ParseResponse(link, cid2);
    checks.OnAttempt(protocol.LastAttempt());
    records.OnAttempt(protocol.LastAttempt());
    if (link.LineEmpty() && link.Received().Count() == 0) break;
  }
  return 0;
}
