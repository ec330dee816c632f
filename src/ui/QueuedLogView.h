// A LogView callable from any thread: each edit is posted to the
// user-interface thread and carried out there, in order, whole (a line and
// its length check together).
#pragma once

#include "transaction/LogView.h"

namespace zelvan {

class UiCallQueue;

class QueuedLogView final : public LogView {
 public:
  QueuedLogView(LogView& target, UiCallQueue& queue) : target_(target), queue_(queue) {}

  // The edit's length on the user-interface thread; 0 elsewhere (the text
  // is not there to be read).
  int TextLength() override;
  void Insert(const std::string& text) override;
  void Clear() override;
  void AppendLine(const std::string& line) override;
  void AppendOwnLine(const std::string& line) override;

 private:
  LogView& target_;
  UiCallQueue& queue_;
};

}  // namespace zelvan
