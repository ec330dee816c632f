// A LogView callable from any thread: each call runs on the user-interface
// thread (through the call queue) and has taken effect when it returns.
#pragma once

#include "transaction/LogView.h"

namespace zelvan {

class UiCallQueue;

class QueuedLogView final : public LogView {
 public:
  QueuedLogView(LogView& target, UiCallQueue& queue) : target_(target), queue_(queue) {}

  int TextLength() override;
  void Insert(const std::string& text) override;
  void Clear() override;

 private:
  LogView& target_;
  UiCallQueue& queue_;
};

}  // namespace zelvan
