// How long the answer to each request was the last time it was sent, so
// the receive thread can sleep through a whole answer at once instead of
// waking to read its header first. Requests are told by their bytes.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

namespace zelvan {

class AnswerLengthMemory {
 public:
  // Entries kept at most; past it the memory starts afresh. A console
  // sends a few dozen distinct requests; a scan sends hundreds once each.
  static constexpr size_t kEntries = 64;

  // A request is about to go out: the next whole frame is its answer.
  void Sent(const uint8_t* bytes, int n);
  // Characters of the answer now due, SOI to EOI, as last time; 0 when no
  // answer is due or this request has not been answered before.
  int32_t Expected() const;
  // A whole frame of `frameChars` came; remembered when it answers the
  // request due. Either way no answer is due any more.
  void Received(int32_t frameChars);

 private:
  mutable std::mutex mutex_;
  std::string due_;  // the request whose answer is due; empty when none
  std::unordered_map<std::string, int32_t> lengths_;
};

}  // namespace zelvan
