// A traffic log written from the line worker and shown by the window at its
// own pace. The log's rule (a box reaching kLogLimit is emptied, the line
// just written included) is applied here, line by line, to a count of what
// the box holds; what waits to be shown is therefore never more than the
// box could keep: at most an emptying and the text written since. Taking
// it and applying it to the box shows what writing each line there would
// have shown. Every call may come from any thread and never waits for the
// window.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "console/LogView.h"

namespace zelvan {

class LogBatch final : public LogView {
 public:
  struct Batch {
    bool clearFirst = false;
    // Inserted one after the other; kept apart only where joining them
    // would make one line end of two (a CR, then an LF).
    std::vector<std::string> pieces;
    int lengthAfter = 0;  // the box's length once applied, as counted here
    uint64_t clears = 0;  // emptyings counted when it was taken

    bool Empty() const { return !clearFirst && pieces.empty(); }
  };

  // `wake` is called, outside any lock, whenever something is written.
  explicit LogBatch(std::function<void()> wake = {});

  int TextLength() override;
  void Insert(const std::string& text) override;
  void Clear() override;
  // The whole step under one lock: the count a line is checked against is
  // the one it was added to.
  void AppendLine(const std::string& line) override;
  void AppendOwnLine(const std::string& line) override;

  // What was written since the last call, to be shown now.
  Batch Take();
  // Shows `batch` in `box`: an emptying first, then one insertion per piece.
  static void Apply(const Batch& batch, LogView& box);
  // After applying `batch`, the box's own length: the count follows the
  // box where it moved by itself (the operator emptied it, or a selection
  // was replaced by the insertion), unless it has been emptied since.
  void Settle(const Batch& batch, int shownLength);

 private:
  void InsertLocked(const std::string& text);
  void ClearLocked();
  void AppendLineLocked(const std::string& line);
  void Wake() const;

  std::function<void()> wake_;
  std::mutex mutex_;
  int length_ = 0;
  bool clearFirst_ = false;
  std::vector<std::string> pieces_;
  uint64_t clears_ = 0;
};

}  // namespace zelvan
