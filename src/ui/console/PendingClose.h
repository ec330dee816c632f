// Closing the console while it is busy: a transaction under way, or a
// window run over it (a message, a question, a modal sub-window). Closing
// then would pull the console from under what runs, so the close waits and
// is carried out when the last of them ends: at the press queue's
// "transactions ended" or at the end of the last busy span.
#pragma once

#include <functional>

#include <QObject>

namespace zelvan {
class PressQueue;
}

class PendingClose final : public QObject {
 public:
  // Closes the console with a dialog's result.
  using Close = std::function<void(int result)>;

  PendingClose(zelvan::PressQueue& presses, Close close);

  bool Busy() const;
  // Runs `work` as a busy span.
  void RunBusy(const std::function<void()>& work);
  // A close asked for with `result`: false when the console may close at
  // once; true when the close waits for the end of what runs.
  bool Defer(int result);

 private:
  void FinishIfIdle();

  zelvan::PressQueue& presses_;
  Close close_;
  int busyDepth_ = 0;
  bool pending_ = false;
  int pendingResult_ = 0;
};
