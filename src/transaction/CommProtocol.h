// The transaction: send a request, wait, take the first frame that came,
// check it and retry, up to four attempts. It is told what to send and how
// to wait, and reports what happened as records, in order, to the one
// subscriber it is given (the console's record stream): it reads no box,
// keeps no count and shows nothing. The frame format itself is FrameCodec's.
#pragma once

#include <cstdint>
#include <stop_token>
#include <vector>

#include "link/Link.h"
#include "protocol/FrameCodec.h"
#include "protocol/FrameScanner.h"
#include "protocol/ParseResult.h"
#include "transaction/AttemptSubscriber.h"
#include "transaction/LineClock.h"
#include "transaction/Request.h"
#include "util/UtcClock.h"

namespace zelvan {

// ParseResponse's numeric results, as the console has always shown them;
// several causes share a number (see ParseResult for one meaning each).
// The transaction only tells 0 from the rest.
inline constexpr int kParseOk = ResultCode(ParseResult::kOk);
inline constexpr int kParseNoFrame = ResultCode(ParseResult::kNoFrame);
inline constexpr int kParseBadVersion = ResultCode(ParseResult::kBadVersion);
inline constexpr int kParseBadChecksum = ResultCode(ParseResult::kBadChecksum);
inline constexpr int kParseBadReturnCode = ResultCode(ParseResult::kBadReturnCode);
inline constexpr int kParseBadLength = ResultCode(ParseResult::kBadLength);
inline constexpr int kParseBadDeviceType = ResultCode(ParseResult::kBadDeviceType);

class CommProtocol {
 public:
  // Records go to `records`; waits are reckoned on `clock`, records are
  // stamped by `utc`.
  CommProtocol(AttemptSubscriber& records, LineClock& clock, const UtcClock& utc);

  // Encodes `request`, writes it on `link` and reports it sent.
  void BuildRequest(Link& link, const Request& request, int attempt = 1);
  // Takes the first complete frame from the link's bytes and judges it as
  // the answer to the request last built: 0 when valid, a non-zero code
  // otherwise. The attempt's record is then LastAttempt().
  int ParseResponse(Link& link, uint8_t cid2, const WaitPolicy& policy = {});
  ParseResult LastResult() const { return attempt_.result; }
  const AttemptRecord& LastAttempt() const { return attempt_; }

  // One command, up to `policy.attempts` attempts, each reported as its
  // records, then the outcome. The caller makes sure only one transaction
  // runs at a time.
  TransactionOutcome Transact(Link& link, const Request& request, const WaitPolicy& policy,
                              const std::stop_token& stop);

 private:
  // Takes bytes up to the first complete frame into the scanner; false
  // when no frame completed with the bytes at hand. `eoiArrivalMs` gets the
  // time its last byte arrived.
  bool CollectFrame(Link& link, int64_t& eoiArrivalMs);
  ParseResult AcceptFrame(const uint8_t* frame, int length, uint8_t cid2, const WaitPolicy& policy);
  void NoteAnswer(const uint8_t* frame, int length, int64_t eoiArrivalMs);
  // A valid frame that answers another request (fast mode: its INFO does
  // not fit the command) or another address (when checked).
  bool Foreign(const uint8_t* frame, int length, uint8_t cid2, bool valid,
               const WaitPolicy& policy) const;
  // Fast mode, before a request: drops what is on the line and, after an
  // attempt that got no whole frame of its own, waits until the line has
  // been quiet for `guardMs`, at most a few times that. Nothing may be sent
  // unless it is kReady.
  enum class Clear { kReady, kStopped, kNeverQuiet };
  Clear ClearLine(Link& link, const Request& request, int guardMs, const std::stop_token& stop);
  // Reports the attempt the guard gave up on; its result's code.
  int NeverQuiet(const Request& request, int attempt);
  // Moves what has come into `dropped`; how many bytes that was.
  int TakeLine(Link& link, std::vector<uint8_t>& dropped);
  void ReportDrop(const Request& request, std::vector<uint8_t>& dropped);
  // Guard, send, wait, parse and report: the attempt's parse result, or
  // -1 when a stop during the guard kept it from being sent.
  int Attempt(Link& link, const Request& request, const WaitPolicy& policy, int attempt,
              const std::stop_token& stop);

  AttemptSubscriber& records_;
  LineClock& clock_;
  const UtcClock& utc_;
  FrameScanner scanner_;
  uint64_t lastId_ = 0;
  // The attempt under way (one at a time: the caller sees to that).
  AttemptRecord attempt_;
  int64_t writeStartMs_ = 0;  // clock_'s milliseconds
  int64_t writeEndMs_ = 0;
  // The last attempt ended without a whole frame of its own: its answer
  // may still be on its way. From when (clock_'s milliseconds).
  bool lineBusy_ = false;
  int64_t busySinceMs_ = 0;
};

}  // namespace zelvan
