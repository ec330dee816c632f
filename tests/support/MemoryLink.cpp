/*
 * Stands in for a serial port by answering writes from memory. Write records the request, asks the
 * test's answer function for a reply and puts it in the receive buffer before returning. HangUp
 * and refuse let a test play a lost or absent port, and Open brings a lost link back.
 */
#include "support/MemoryLink.h"

#include "util/SteadyMs.h"

namespace zelvan::test {

int MemoryLink::Write(const uint8_t* bytes, int n) {
  // A request on a lost link is neither recorded nor answered.
  if (lost.load()) return 0;
  const std::string request(reinterpret_cast<const char*>(bytes), static_cast<size_t>(n));
  {
    std::lock_guard<std::mutex> lock(mutex_);
    requests_.push_back(request);
  }
  // Called outside the lock, so the function may call Requests(), which already holds this
  // request.
  const std::string reply = answer ? answer(request) : std::string();
  rx_.Write(reinterpret_cast<const uint8_t*>(reply.data()), static_cast<int32_t>(reply.size()), SteadyMs());
  return n;
}

OpenResult MemoryLink::Open(const std::string& portName, int) {
  ++opens;
  // With refuse at 2, two opens fail and the third succeeds, leaving opens at 3.
  if (refuse.load() > 0) {
    --refuse;
    return {OpenError::kNoSuchPort, portName + ": not there"};
  }
  {
    std::lock_guard<std::mutex> lock(mutex_);
    name_ = portName;
  }
  lost = false;
  open_ = true;
  return {};
}

std::string MemoryLink::PortName() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return name_;
}

void MemoryLink::HangUp() {
  lost = true;
  if (onLost_) onLost_();
}

std::vector<std::string> MemoryLink::Requests() {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

std::vector<std::string> MemoryLink::Codes() {
  std::vector<std::string> codes;
  // Characters 7 and 8 counted from zero: "abcdefghij" gives "hi". Short requests give "?", so
  // positions still match Requests().
  for (const std::string& r : Requests()) codes.push_back(r.size() >= 9 ? r.substr(7, 2) : "?");
  return codes;
}

std::function<std::unique_ptr<PortLink>(const std::string&, RxRingBuffer&)> MemoryLink::Factory(
    MemoryLink** made) {
  return [made](const std::string&, RxRingBuffer& rx) {
    auto link = std::make_unique<MemoryLink>(rx);
    // Only the first link made is reported, while *made is null. The pointer does not own the
    // link, and made must outlive the factory.
    if (*made == nullptr) *made = link.get();
    return link;
  };
}

}  // namespace zelvan::test
