#include "ui/QueuedLogView.h"

#include "ui/UiCallQueue.h"

namespace zelvan {

int QueuedLogView::TextLength() {
  int length = 0;
  queue_.Run([&] { length = target_.TextLength(); });
  return length;
}

void QueuedLogView::Insert(const std::string& text) {
  queue_.Run([&] { target_.Insert(text); });
}

void QueuedLogView::Clear() {
  queue_.Run([&] { target_.Clear(); });
}

}  // namespace zelvan
