/*
 * Reduces a transaction's Reply to what a plan judges: how it ended, its last parse result, its
 * times and its records, with fixed fallbacks when no attempt or records exist.
 */
#include "plan/PlanLine.h"

#include <algorithm>

namespace zelvan::plan {

const char* LineEndName(LineEnd end) {
  switch (end) {
    case LineEnd::kAnswered: return "answered";
    case LineEnd::kUnanswered: return "no answer";
    case LineEnd::kBadAnswer: return "bad answer";
    case LineEnd::kLost: return "port lost";
    case LineEnd::kStopped: return "stopped";
  }
  return "unknown";
}

// The order decides: an answer wins over everything, a lost link over a stop, and attempts are
// looked at last. One non-empty answer in any attempt, say the second of three, makes it
// kBadAnswer.
LineEnd LineEndOf(const Reply& reply) {
  if (reply.Answered()) return LineEnd::kAnswered;
  if (reply.LinkLost()) return LineEnd::kLost;
  if (reply.End() == ReplyEnd::kStopped) return LineEnd::kStopped;
  const std::vector<AttemptRecord> attempts = reply.Attempts();
  const bool framed =
      std::any_of(attempts.begin(), attempts.end(), [](const AttemptRecord& a) { return !a.answer.empty(); });
  return framed ? LineEnd::kBadAnswer : LineEnd::kUnanswered;
}

ParseResult LastResult(const Reply& reply) {
  const std::vector<AttemptRecord> attempts = reply.Attempts();
  return attempts.empty() ? ParseResult::kNoFrame : attempts.back().result;
}

int64_t FirstWrittenMs(const Reply& reply) {
  const std::vector<AttemptRecord> attempts = reply.Attempts();
  return attempts.empty() ? -1 : attempts.front().writtenLineMs;
}

// The last attempt is the one that was answered: written at 5000 with answerMs 120 gives 5120.
int64_t AnsweredAtMs(const Reply& reply) {
  if (!reply.Answered()) return -1;
  const std::vector<AttemptRecord> attempts = reply.Attempts();
  return attempts.empty() ? -1 : attempts.back().writtenLineMs + attempts.back().answerMs;
}

DeviceRecords RecordsOf(const Reply& reply) { return reply.Records().value_or(DeviceRecords{}); }

}  // namespace zelvan::plan
