#include "console/ViewFeed.h"

#include <string>

#include "util/NumberFormat.h"

namespace zelvan {

ViewFeed::ViewFeed(ConsoleView& view, TrafficLog& log, const RecordKeeper& records)
    : view_(view), log_(log), records_(records) {}

CommStats ViewFeed::Snapshot() const {
  std::lock_guard lock(mutex_);
  return stats_;
}

void ViewFeed::OnSent(const SentRequest&) {
  uint32_t sent = 0;
  {
    std::lock_guard lock(mutex_);
    sent = ++stats_.sentCount;
  }
  view_.ShowSentCount(sent);
}

void ViewFeed::OnAttempt(const AttemptRecord& record) {
  const ParseResult r = record.result;
  const bool answered = r == ParseResult::kOk;
  if (answered) {
    uint32_t n = 0;
    {
      std::lock_guard lock(mutex_);
      n = ++stats_.answeredCount;
    }
    view_.ShowAnsweredCount(n);
    view_.ShowStatus("OK");
  } else if (r == ParseResult::kNoFrame || r == ParseResult::kIncomplete ||
             r == ParseResult::kLineNeverQuiet) {
    view_.ShowStatus("FALSE");
  }
  // A heard attempt is no press of ours: the button stays as it is.
  if (!record.heard) view_.EnableSendButton();
  Tally();
}

void ViewFeed::Tally() {
  CommStats now;
  uint32_t before = 0;
  bool clamped = false;
  {
    std::lock_guard lock(mutex_);
    // An answer counted after a clear must not exceed the frames sent.
    clamped = stats_.sentCount < stats_.answeredCount;
    if (clamped) stats_.answeredCount = stats_.sentCount;
    before = stats_.failureCount;
    stats_.failureCount = stats_.sentCount - stats_.answeredCount;
    // Cleared between send and parse, nothing has been sent: no rate to
    // divide out, so 0.
    const float ratio = stats_.sentCount == 0
        ? 0.0f
        : static_cast<float>(static_cast<double>(stats_.failureCount) /
                             static_cast<double>(stats_.sentCount));
    stats_.failureRate = static_cast<float>(static_cast<double>(ratio) * 100.0);
    now = stats_;
  }
  // Its box showed the answer counted after the clear; what stands is the
  // clamped count.
  if (clamped) view_.ShowAnsweredCount(now.answeredCount);
  view_.ShowFailureCount(now.failureCount);
  if (now.failureCount != before) log_.LogFail(static_cast<int32_t>(now.failureCount));
  std::string rate;
  FormatFixed(now.failureRate, rate, 2);
  view_.ShowFailureRate(rate);
}

void ViewFeed::OnStatsCleared(int64_t) {
  {
    std::lock_guard lock(mutex_);
    stats_ = CommStats{};
  }
  view_.ShowSentCount(0);
  view_.ShowAnsweredCount(0);
  view_.ShowFailureCount(0);
  std::string rate;
  FormatFixed(0.0f, rate, 2);
  view_.ShowFailureRate(rate);
}

void ViewFeed::OnDecoded(const DecodedAnswer& answer) {
  if (!answer.refresh.alarmWindow && !answer.refresh.dataWindow) return;
  const DeviceRecords now = records_.Snapshot();
  if (answer.refresh.alarmWindow) view_.RefreshAlarmWindow(now);
  if (answer.refresh.dataWindow) view_.RefreshDataWindow(now);
}

void ViewFeed::OnPort(const PortEvent& event) {
  if (event.change == PortChange::kLost) view_.LinkLost();
  if (event.change == PortChange::kBack) view_.LinkBack();
}

}  // namespace zelvan
