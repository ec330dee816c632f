/*
 * Writers change the pending pieces and a running length together under one lock, then wake the
 * window after releasing it. Take hands over the pieces but keeps the length, since that text is
 * about to stand in the box. The window then applies the batch without the lock and settles the
 * length against the box.
 */
#include "ui/console/LogBatch.h"

#include "ui/console/LogEdit.h"

namespace zelvan {

LogBatch::LogBatch(std::function<void()> wake) : wake_(std::move(wake)) {}

void LogBatch::Wake() const {
  if (wake_) wake_();
}

int LogBatch::TextLength() {
  std::lock_guard<std::mutex> lock(mutex_);
  return length_;
}

void LogBatch::Insert(const std::string& text) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    InsertLocked(text);
  }
  Wake();
}

void LogBatch::Clear() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    ClearLocked();
  }
  Wake();
}

void LogBatch::AppendLine(const std::string& line) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    AppendLineLocked(line);
  }
  Wake();
}

void LogBatch::AppendOwnLine(const std::string& line) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    AppendLineLocked(length_ != 0 ? "\r\n" + line : line);
  }
  Wake();
}

void LogBatch::InsertLocked(const std::string& text) {
  if (text.empty()) return;
  length_ += LogEdit::LengthOf(text);
  // No stored piece is ever empty, because empty text returned above, so back() is valid here.
  const bool splitsLineEnd =
      !pieces_.empty() && pieces_.back().back() == '\r' && text.front() == '\n';
  if (pieces_.empty() || splitsLineEnd) {
    pieces_.push_back(text);
  } else {
    pieces_.back() += text;
  }
}

// What was written before an emptying will never be seen: it is dropped.
void LogBatch::ClearLocked() {
  length_ = 0;
  clearFirst_ = true;
  pieces_.clear();
  ++clears_;
}

void LogBatch::AppendLineLocked(const std::string& line) {
  InsertLocked(line);
  if (length_ >= kLogLimit) ClearLocked();
}

LogBatch::Batch LogBatch::Take() {
  std::lock_guard<std::mutex> lock(mutex_);
  Batch batch;
  batch.clearFirst = clearFirst_;
  batch.pieces.swap(pieces_);
  batch.lengthAfter = length_;
  batch.clears = clears_;
  clearFirst_ = false;
  return batch;
}

void LogBatch::Apply(const Batch& batch, LogView& box) {
  if (batch.clearFirst) box.Clear();
  for (const std::string& piece : batch.pieces) box.Insert(piece);
}

void LogBatch::Settle(const Batch& batch, int shownLength) {
  std::lock_guard<std::mutex> lock(mutex_);
  // With lengthAfter 40, a box showing 10 and 25 written since the take, length_ goes from 65 to
  // 35. After a newer emptying, length_ no longer includes the batch, so the correction is
  // skipped.
  if (clears_ == batch.clears) length_ += shownLength - batch.lengthAfter;
}

}  // namespace zelvan
