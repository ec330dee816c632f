/*
 * Forwards each log edit to the target view through the call queue, capturing the text by value
 * because the caller's string may be gone when the posted call runs.
 */
#include "ui/QueuedLogView.h"

#include "ui/UiCallQueue.h"

namespace zelvan {

int QueuedLogView::TextLength() { return queue_.OnUiThread() ? target_.TextLength() : 0; }

void QueuedLogView::Insert(const std::string& text) {
  queue_.Post([this, text] { target_.Insert(text); });
}

void QueuedLogView::Clear() {
  queue_.Post([this] { target_.Clear(); });
}

void QueuedLogView::AppendLine(const std::string& line) {
  queue_.Post([this, line] { target_.AppendLine(line); });
}

void QueuedLogView::AppendOwnLine(const std::string& line) {
  queue_.Post([this, line] { target_.AppendOwnLine(line); });
}

}  // namespace zelvan
