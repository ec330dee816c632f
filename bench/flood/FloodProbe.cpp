/*
 * Measures how late a window shows what the line has done. OnAttempt numbers each attempt and
 * stores its time in a ring; when the count box changes, the number shown picks the slot, and the
 * time since then is one lag sample. The log is judged by its closing stamp instead. Atomics carry
 * the values shared with OnAttempt, while the lag and paint figures are plain members.
 */
#include "FloodProbe.h"

#include <algorithm>

#include <QEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRegularExpression>

#include "protocol/ParseResult.h"
#include "transaction/CommProtocol.h"
#include "util/UtcClock.h"

namespace zelvan::bench {

namespace {

int64_t NowNs() {
  return std::chrono::duration_cast<std::chrono::nanoseconds>(
             FloodProbe::Clock::now().time_since_epoch())
      .count();
}

}  // namespace

FloodProbe::FloodProbe(QLineEdit* sentCount, QPlainTextEdit* sendLog)
    : sentCount_(sentCount), sendLog_(sendLog), publishedNs_(kRing) {
  connect(sentCount_, &QLineEdit::textChanged, this, &FloodProbe::OnCountShown);
  connect(sendLog_, &QPlainTextEdit::textChanged, this, &FloodProbe::OnLogShown);
  sentCount_->installEventFilter(this);
}

// Attempt n is published when the n-th request's answer is in: the count
// n was handed to the window a little before, so the lag is if anything
// shown short by one answer's time.
void FloodProbe::OnAttempt(const AttemptRecord& record) {
  const int64_t n = attempts_.fetch_add(1) + 1;
  publishedNs_[static_cast<size_t>(n) % kRing].store(NowNs());
  // A failed attempt ends its transaction only when it was the last one allowed, so retries raise
  // attempts_ alone.
  if (record.result == ParseResult::kOk || record.attempt == kMaxAttempts) transactions_.fetch_add(1);
}

// Leaves attempts_ and the ring alone, since the count shown is matched to them by number.
void FloodProbe::Reset() {
  lagSumMs_ = lagMaxMs_ = 0;
  lagSamples_ = 0;
  stampLagMaxS_ = 0;
  paints_ = 0;
}

void FloodProbe::OnCountShown(const QString& text) {
  bool ok = false;
  const int64_t n = text.toLongLong(&ok);
  // An attempt kRing or more behind has lost its slot: with 70000 published, 4464 shares its slot
  // with 70000 and is skipped.
  if (!ok || n <= 0 || n > attempts_.load() || attempts_.load() - n >= static_cast<int64_t>(kRing)) return;
  const int64_t published = publishedNs_[static_cast<size_t>(n) % kRing].load();
  if (published == 0) return;
  const double lag = std::max(0.0, (NowNs() - published) / 1e6);
  lagSumMs_ += lag;
  lagMaxMs_ = std::max(lagMaxMs_, lag);
  ++lagSamples_;
}

void FloodProbe::OnLogShown() {
  static const QRegularExpression stamp(QStringLiteral("\\((\\d\\d):(\\d\\d):(\\d\\d)\\)\\n?$"));
  const QRegularExpressionMatch m = stamp.match(sendLog_->toPlainText());
  if (!m.hasMatch()) return;
  const int shown = m.captured(1).toInt() * 3600 + m.captured(2).toInt() * 60 + m.captured(3).toInt();
  const UtcTime now = ShiftToConsoleZone(SystemUtcClock().Now());
  const int day = 24 * 3600;
  // Wraps past midnight: 23:59:59 shown at 00:00:01 gives -86398, then 2.
  const int lag = ((now.hour * 3600 + now.minute * 60 + now.second - shown) % day + day) % day;
  stampLagMaxS_ = std::max(stampLagMaxS_, lag);
}

bool FloodProbe::eventFilter(QObject* watched, QEvent* event) {
  if (watched == sentCount_ && event->type() == QEvent::Paint) ++paints_;
  return QObject::eventFilter(watched, event);
}

}  // namespace zelvan::bench
