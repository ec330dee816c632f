/*
 * Plays line and unit on the writer's own thread: Write stores the request, then calls `answer`
 * with the lock released, so that hook may read Requests or Codes.
 */
#include "link/MemoryLink.h"

#include "util/SteadyMs.h"

namespace zelvan::test {

int MemoryLink::Write(const uint8_t* bytes, int n) {
  if (lost.load()) return 0;
  const std::string request(reinterpret_cast<const char*>(bytes), static_cast<size_t>(n));
  {
    std::lock_guard<std::mutex> lock(mutex_);
    requests_.push_back(request);
  }
  const std::string reply = answer ? answer(request) : std::string();
  rx_.Write(reinterpret_cast<const uint8_t*>(reply.data()), static_cast<int32_t>(reply.size()), SteadyMs());
  return n;
}

std::vector<std::string> MemoryLink::Requests() {
  std::lock_guard<std::mutex> lock(mutex_);
  return requests_;
}

std::vector<std::string> MemoryLink::Codes() {
  std::vector<std::string> codes;
  // Characters 7 and 8 hold the code: "~21016042" gives "42".
  for (const std::string& r : Requests()) codes.push_back(r.size() >= 9 ? r.substr(7, 2) : "?");
  return codes;
}

}  // namespace zelvan::test
