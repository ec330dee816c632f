// A console core for the sub-window tests: the fake console view, which
// keeps the traffic log in memory, a pinned clock, and a fake unit that answers
// each request with the next frame queued (or one standing answer). The
// wait for an answer does not sleep. Refreshes asked for from another
// thread reach the windows on the user-interface thread, as the console
// window delivers them.
#pragma once

#include <QPointer>
#include <atomic>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "console/ConsoleCore.h"
#include "support/FakeView.h"
#include "ui/windows/AlarmCheckDlg.h"
#include "ui/windows/DataMonitDlg.h"
#include "ui/console/UiCallQueue.h"
#include "util/UtcClock.h"

namespace harness {

// An answer frame from the unit at address 01, RTN 00, INFO as hex pairs.
std::string AnswerFrame(const std::vector<uint8_t>& info);
// The same with INFO characters carried as they are (the 0x51 answer).
std::string RawAnswerFrame(const std::string& chars);

class SubWindowHarness;

// The transactions' waits: on the fake unit each delivers the next answer
// at once; on a real port they really wait.
class HarnessClock final : public zelvan::LineClock {
 public:
  explicit HarnessClock(SubWindowHarness& harness) : harness_(harness) {}
  void SleepUntil(TimePoint deadline, const std::stop_token& stop) override;

 private:
  SubWindowHarness& harness_;
};

class SubWindowHarness {
 public:
  // The console is created at 03:15:42 UTC on 2012-07-09.
  SubWindowHarness();
  ~SubWindowHarness();
  SubWindowHarness(const SubWindowHarness&) = delete;
  SubWindowHarness& operator=(const SubWindowHarness&) = delete;

  zelvan::ConsoleCore& Console() { return core_; }
  zelvan::FixedUtcClock& Clock() { return clock_; }

  // The open windows the console refreshes after decoded answers.
  QPointer<DataMonitDlg> dataWindow;
  QPointer<AlarmCheckDlg> alarmWindow;

  // Talks to the unit on `path` (the simulator's port) at 9600 baud instead
  // of the fake unit; the wait for each answer then really waits.
  bool OpenPort(const std::string& path);

  // The next request is answered with `frame`.
  void QueueAnswer(const std::string& frame);
  // Every request without a queued answer gets `frame` (empty: silence).
  void AnswerEveryRequest(const std::string& frame);
  // Queues `frame` and runs one transaction of `cid2`: 0 answered.
  int Exchange(uint8_t cid2, const std::string& frame);

  // Lets the line worker run what was asked of it, then shows here what it
  // posted; the figures below settle first.
  void Settle() const;
  // Requests sent so far, as the bytes of their Tx lines.
  std::vector<std::vector<uint8_t>> Requests() const;
  int DataRefreshes() const { return Settle(), dataRefreshes_.load(); }
  int AlarmRefreshes() const { return Settle(), alarmRefreshes_.load(); }
  int Waits() const { return Settle(), waits_.load(); }  // one per attempt

 private:
  friend class HarnessClock;
  zelvan::ConsoleCore::Options CoreOptions();
  void DeliverAnswer();
  void RefreshData(const zelvan::DeviceRecords& records);
  void RefreshAlarms(const zelvan::DeviceRecords& records);

  mutable zelvan::UiCallQueue queue_;
  zelvan::FixedUtcClock clock_;
  zelvan::test::FakeView view_;
  HarnessClock lineClock_{*this};
  mutable zelvan::ConsoleCore core_;
  mutable std::mutex answersMutex_;
  std::atomic<bool> realPort_{false};
  std::deque<std::string> answers_;
  std::string standingAnswer_;
  std::atomic<int> dataRefreshes_{0};
  std::atomic<int> alarmRefreshes_{0};
  std::atomic<int> waits_{0};
};

// Saves a grab of `window` as `file` in $ZELVAN_SCREENSHOT_DIR, when set.
void SaveScreenshot(QWidget& window, const char* file);

// Request helpers on the bytes of a Tx line.
uint8_t Cid2Of(const std::vector<uint8_t>& request);
std::vector<uint8_t> InfoOf(const std::vector<uint8_t>& request);

}  // namespace harness
