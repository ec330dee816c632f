// What the flood benchmark watches: every attempt as the line worker
// publishes it (a count, and the time of each in a ring), and, on the
// user-interface thread, how late the sent count and the send log show it
// and how often the count's box is painted.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <vector>

#include <QObject>

#include "transaction/AttemptSubscriber.h"

class QLineEdit;
class QPlainTextEdit;

namespace zelvan::bench {

class FloodProbe final : public QObject, public AttemptSubscriber {
 public:
  using Clock = std::chrono::steady_clock;

  // Watches the console's sent-count box and send log.
  FloodProbe(QLineEdit* sentCount, QPlainTextEdit* sendLog);

  void OnAttempt(const AttemptRecord& record) override;
  // Attempts published so far; transactions ended so far.
  int64_t Attempts() const { return attempts_.load(); }
  int64_t Transactions() const { return transactions_.load(); }

  // Starts the figures below afresh.
  void Reset();
  double MeanLagMs() const { return lagSamples_ ? lagSumMs_ / lagSamples_ : 0.0; }
  double MaxLagMs() const { return lagMaxMs_; }
  // Stamp of the send log's last line against the clock when it showed, in
  // whole seconds (the stamp has no finer part).
  int MaxStampLagS() const { return stampLagMaxS_; }
  int Paints() const { return paints_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  static constexpr size_t kRing = 1 << 16;  // over 9 s of attempts at 7000 a second

  void OnCountShown(const QString& text);
  void OnLogShown();

  QLineEdit* sentCount_;
  QPlainTextEdit* sendLog_;
  std::vector<std::atomic<int64_t>> publishedNs_;  // by attempt number, in a ring
  std::atomic<int64_t> attempts_{0};
  std::atomic<int64_t> transactions_{0};
  double lagSumMs_ = 0;
  double lagMaxMs_ = 0;
  int64_t lagSamples_ = 0;
  int stampLagMaxS_ = 0;
  int paints_ = 0;
};

}  // namespace zelvan::bench
