// What the console shows, drawn on the window's controls from the console's
// snapshot. The worker only tells the adapter that the snapshot moved on,
// which asks for a frame and returns at once; on its frame tick (at most
// ten a second, a lone change at once) the window reads the snapshot and
// draws what changed since the revision it drew. However fast the line,
// the window neither falls behind nor holds more than it can show.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>

#include "console/ConsoleSnapshot.h"
#include "console/ConsoleView.h"
#include "ui/console/FramePacer.h"
#include "ui/console/LogEdit.h"

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace zelvan {

class ConsoleViewAdapter final : public ConsoleView {
 public:
  // The window's controls; all belong to the window and outlive the adapter.
  struct Controls {
    QLineEdit* status = nullptr;   // 1014
    QLineEdit* sent = nullptr;     // 1124
    QLineEdit* answered = nullptr; // 1125
    QLineEdit* failures = nullptr; // 1126
    QLineEdit* rate = nullptr;     // 1127
    QPushButton* send = nullptr;   // 1011
    QPlainTextEdit* sendLog = nullptr;     // 1017
    QPlainTextEdit* receiveLog = nullptr;  // 1018
    QPlainTextEdit* failRecord = nullptr;  // 1019
  };
  using Refresh = std::function<void(const DeviceRecords&)>;

  explicit ConsoleViewAdapter(const Controls& controls);
  ~ConsoleViewAdapter() override;

  // What "refresh the open window" means; run on the user-interface thread.
  void SetRefreshHandlers(Refresh alarm, Refresh data);
  // What to do when the line goes away by itself; run later on the
  // user-interface thread (a queued call), never inside the frame that
  // draws it.
  void SetLostHandler(std::function<void()> lost);
  // What to do when a port that was tried again is back; as above.
  void SetBackHandler(std::function<void()> back);
  // User-interface thread: draws at once what the snapshot holds.
  void Flush();
  // Frames drawn so far.
  int Flushes() const { return pacer_.Flushes(); }

  // Any thread: the snapshot moved on.
  void Changed(const ConsoleSnapshotKeeper& snapshot) override;

 private:
  void MakeFiguresOpaque();
  void Draw(const ConsoleSnapshot& now);

  Controls controls_;
  bool figuresOpaque_ = false;  // the figure boxes fill their own background
  FramePacer pacer_;
  std::atomic<const ConsoleSnapshotKeeper*> snapshot_{nullptr};  // known from its first change
  LogEdit sendEdit_;
  LogEdit receiveEdit_;
  LogEdit failEdit_;
  // What was drawn: the revision, the logs' marks, the counts of events.
  uint64_t drawn_ = 0;
  LogMarks marks_;
  uint64_t enables_ = 0, losses_ = 0, backs_ = 0;
  Refresh refreshAlarm_;
  Refresh refreshData_;
  std::function<void()> lost_;
  std::function<void()> back_;
};

}  // namespace zelvan
