// The transaction: send a request, wait, take the first frame that came,
// check it and retry, up to four attempts, with the statistics of it all.
// The frame format itself is FrameCodec's.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "protocol/FrameCodec.h"
#include "protocol/FrameScanner.h"
#include "protocol/ParseResult.h"
#include "link/Link.h"
#include "transaction/CommStats.h"
#include "transaction/ProtocolOwner.h"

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

inline constexpr int kMaxAttempts = 4;

class CommProtocol {
 public:
  // Requests go out on `link` and answers are taken from it.
  CommProtocol(ProtocolOwner& owner, Link& link);

  // Encodes the request for cid2 from the owner's records, writes, logs and
  // counts it.
  void BuildRequest(uint8_t cid2);
  // Takes the first complete frame from the ring buffer and validates it;
  // 0 when valid (INFO stored and decoded), a non-zero code otherwise.
  int ParseResponse(uint8_t cid2);
  // What the last ParseResponse found, with its one meaning.
  ParseResult LastResult() const { return attempt_.result; }

  // One command, up to four attempts: 0 answered, 1 all attempts failed.
  // The caller makes sure only one transaction runs at a time.
  int Transact(uint8_t cid2);
  // One attempt only, waiting `waitMs`, logged, counted and published as
  // any attempt: 0 answered, 1 not (a scan of the line's addresses).
  int TransactOnce(uint8_t cid2, int waitMs);

  // On: an answer counts only when its ADR is the address asked (a scan
  // of the line's addresses and its reads of each unit found).
  void CheckAnswerAddress(bool on) { checkAddress_.store(on); }

  void CountSent();
  void CountAnswered();
  uint32_t Increment(uint32_t CommStats::*count);  // under the stats lock
  void UpdateStats();
  // Comes wholly before or after a count's change and its display.
  void ClearStats();
  CommStats StatsSnapshot();

 private:
  // Takes bytes up to the first complete frame into the scanner; false
  // when no frame completed with the bytes at hand. `eoiArrivalMs` gets the
  // time its last byte arrived.
  bool CollectFrame(int64_t& eoiArrivalMs);
  ParseResult AcceptFrame(const uint8_t* frame, int length, uint8_t cid2);
  void StoreInfo(const uint8_t* frame, int lenid, uint8_t cid2);
  ParseResult ReportNoFrame();
  void NoteAnswer(const uint8_t* frame, int length, int64_t eoiArrivalMs);
  // A valid frame that answers another request (fast mode: its INFO does
  // not fit the command) or another address (when checked).
  bool Foreign(const uint8_t* frame, int length, uint8_t cid2, bool valid) const;
  // Fast mode, before a request: drops what is on the line and, after an
  // attempt that got no whole frame of its own, waits until the line has
  // been quiet for `guardMs`. False when a stop or the line's loss cut the
  // guard short: nothing may be sent then.
  bool ClearLine(uint8_t cid2, int guardMs);
  // Moves what has come into `dropped`; how many bytes that was.
  int TakeLine(std::vector<uint8_t>& dropped);
  void ReportDrop(uint8_t cid2, std::vector<uint8_t>& dropped);
  // Send, wait, parse, publish and count: the attempt's parse result.
  int Attempt(uint8_t cid2, int attempt, int waitMs);

  ProtocolOwner& owner_;
  Link& link_;
  FrameScanner scanner_;
  // The attempt under way (one at a time: the caller sees to that).
  AttemptRecord attempt_;
  int64_t writeStartMs_ = 0;  // steady clock
  int64_t writeEndMs_ = 0;
  // The last attempt ended without a whole frame of its own: its answer
  // may still be on its way. From when (SteadyNowMs).
  bool lineBusy_ = false;
  int64_t busySinceMs_ = 0;
  std::atomic<bool> checkAddress_{false};
  std::mutex statsMutex_;  // the counts; never held across an owner call
  // Held from a count's change until it has been shown (and its Fail line
  // written), so a clear comes before or after, never in between.
  std::mutex displayMutex_;
};

}  // namespace zelvan
