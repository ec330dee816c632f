#include "transaction/CommProtocol.h"

#include <algorithm>
#include <array>
#include <limits>

#include "protocol/AnswerInfoLength.h"
#include "protocol/DeviceRecords.h"
#include "link/RxRingBuffer.h"
#include "console/TrafficLog.h"
#include "util/NumberFormat.h"
#include "util/SteadyMs.h"

namespace zelvan {

CommProtocol::CommProtocol(ProtocolOwner& owner, Link& link) : owner_(owner), link_(link) {}

// --- requests ---

void CommProtocol::BuildRequest(uint8_t cid2) {
  const auto adr = static_cast<uint8_t>(owner_.ReadAddress() & 0xFF);
  const int n = owner_.PrepareInfo(cid2);
  const CommandInfo info = owner_.CommandBytes();
  const EncodedRequest request = EncodeRequest(adr, cid2, info.data(), n);
  const uint8_t* chars = request.chars.data();
  const int nc = static_cast<int>(request.chars.size());

  attempt_ = AttemptRecord{};
  attempt_.address = adr;
  attempt_.command = cid2;
  attempt_.request = request.chars;
  writeStartMs_ = SteadyMs();
  link_.Write(chars, nc);
  writeEndMs_ = SteadyMs();
  attempt_.writtenUtcMs = owner_.NowUtcMs();
  owner_.LogTx(request.bytes.data(), static_cast<int>(request.bytes.size()));
  CountSent();
}

// --- responses ---

int CommProtocol::ParseResponse(uint8_t cid2) {
  int64_t eoiArrivalMs = 0;
  attempt_.answer.clear();
  attempt_.answerMs = -1;
  attempt_.returnCode = 0;
  if (CollectFrame(eoiArrivalMs)) {
    NoteAnswer(scanner_.Frame(), scanner_.Length(), eoiArrivalMs);
    attempt_.result = AcceptFrame(scanner_.Frame(), scanner_.Length(), cid2);
  } else {
    attempt_.result = ReportNoFrame();
    // Logged as silence is, but told apart: the answer was late, not missing.
    if (scanner_.Length() > 0) {
      attempt_.answer.assign(scanner_.Frame(), scanner_.Frame() + scanner_.Length());
      attempt_.result = ParseResult::kIncomplete;
    }
  }
  return ResultCode(attempt_.result);
}

// What the attempt record keeps of the frame found. A frame whose last byte
// came before this request was written answers an earlier one: it has no
// answer time of its own.
void CommProtocol::NoteAnswer(const uint8_t* frame, int length, int64_t eoiArrivalMs) {
  attempt_.answer.assign(frame, frame + length);
  if (length >= 9) attempt_.returnCode = HexPairToByte(frame[7], frame[8]);
  if (eoiArrivalMs >= writeStartMs_ && writeStartMs_ > 0) {
    attempt_.answerMs = static_cast<int32_t>(std::max<int64_t>(0, eoiArrivalMs - writeEndMs_));
  }
}

// The buffer is asked for anew at every byte: the receive thread may add
// bytes while the frame is being collected. A frame cut short by an empty
// buffer is abandoned; its bytes stay consumed.
bool CommProtocol::CollectFrame(int64_t& eoiArrivalMs) {
  scanner_.Reset();
  uint8_t byte = 0;
  while (link_.Received().Read(&byte, 1, &eoiArrivalMs) == 1) {
    if (scanner_.Push(byte)) return true;
  }
  return false;
}

ParseResult CommProtocol::AcceptFrame(const uint8_t* frame, int length, uint8_t cid2) {
  owner_.LogRx(frame, length);
  const FrameCheck check = CheckFrame(frame, length);
  const bool foreign = check.hasVersion && Foreign(frame, length, cid2, check.result == ParseResult::kOk);
  if (check.hasVersion && !foreign) {
    char text[5];
    owner_.SetProtocolVersion(VersionText(check.version, text));
  }
  if (check.result != ParseResult::kOk) return check.result;
  if (foreign) return ParseResult::kLateOrForeign;
  StoreInfo(frame, check.lenid, cid2);
  CountAnswered();
  owner_.ShowStatus("OK");
  owner_.InsertReceiveNote(kNoteMatched);
  owner_.DecodeResponse(cid2);
  return ParseResult::kOk;
}

// Fast mode takes the first whole frame that comes, so an answer to an
// earlier request must be told by its INFO length (the template's parser
// never compares it). The template ignores ADR; a scan cannot.
bool CommProtocol::Foreign(const uint8_t* frame, int length, uint8_t cid2, bool valid) const {
  if (checkAddress_.load() && HexPairToByte(frame[3], frame[4]) != attempt_.address) return true;
  return valid && owner_.FastMode() && !AnswerInfoFits(cid2, static_cast<size_t>(length));
}

// ReceivedInfo holds 100 bytes; whatever a longer INFO carries past them is
// dropped rather than written beyond it.
void CommProtocol::StoreInfo(const uint8_t* frame, int lenid, uint8_t cid2) {
  std::array<uint8_t, std::tuple_size_v<ReceivedInfo>> bytes{};
  const int n = InfoBytes(frame, lenid, cid2, bytes.data(), static_cast<int>(bytes.size()));
  owner_.StoreReceived(bytes.data(), n);
}

ParseResult CommProtocol::ReportNoFrame() {
  static constexpr uint8_t kNothing[1] = {};
  owner_.LogRx(kNothing, 0);
  owner_.ShowStatus("FALSE");
  owner_.InsertReceiveNote(kNoteNoData);
  return ParseResult::kNoFrame;
}

// Whatever is on the line before a request cannot answer it. After an
// attempt that got no whole frame of its own, its answer may be under way:
// the guard starts when that attempt ended and starts again at every byte
// that comes, so a unit that answers within it is waited for.
bool CommProtocol::ClearLine(uint8_t cid2, int guardMs) {
  std::vector<uint8_t> dropped;
  bool ready = true;
  int64_t quietFrom = TakeLine(dropped) > 0 ? owner_.SteadyNowMs() : busySinceMs_;
  while (lineBusy_) {
    if (owner_.StopRequested() || link_.Lost()) {
      ready = false;
      break;
    }
    const int64_t left = quietFrom + guardMs - owner_.SteadyNowMs();
    if (left <= 0) {
      lineBusy_ = false;
      break;
    }
    owner_.WaitForBytes(static_cast<int>(std::min<int64_t>(left, std::numeric_limits<int>::max())));
    if (TakeLine(dropped) > 0) quietFrom = owner_.SteadyNowMs();
    // A line that never goes quiet still shows what it brings.
    if (dropped.size() >= RxRingBuffer::kStorage) ReportDrop(cid2, dropped);
  }
  ReportDrop(cid2, dropped);
  return ready;
}

int CommProtocol::TakeLine(std::vector<uint8_t>& dropped) {
  link_.TakeArrived();
  std::array<uint8_t, RxRingBuffer::kStorage> left{};
  int total = 0;
  for (;;) {
    const int n = link_.Received().Read(left.data(), static_cast<int32_t>(left.size()));
    if (n <= 0) return total;
    dropped.insert(dropped.end(), left.begin(), left.begin() + n);
    total += n;
  }
}

void CommProtocol::ReportDrop(uint8_t cid2, std::vector<uint8_t>& dropped) {
  if (dropped.empty()) return;
  owner_.LogDiscarded(dropped.data(), static_cast<int>(dropped.size()));
  DroppedBytes drop;
  drop.utcMs = owner_.NowUtcMs();
  drop.address = static_cast<uint8_t>(owner_.ReadAddress() & 0xFF);
  drop.command = cid2;
  drop.bytes.swap(dropped);
  owner_.PublishDropped(drop);
}

// --- transaction ---

int CommProtocol::Transact(uint8_t cid2) {
  for (int attempt = 1; attempt <= kMaxAttempts; ++attempt) {
    if (link_.Lost()) {
      // Nothing can be sent on a line that went away: no frame is logged
      // or counted, and the wait still paces a caller that loops.
      owner_.Wait(WaitTimeMs(link_.Rate()));
      return 1;
    }
    if (Attempt(cid2, attempt, WaitTimeMs(link_.Rate())) == kParseOk) return 0;
    if (owner_.StopRequested()) return 1;
  }
  return 1;
}

int CommProtocol::TransactOnce(uint8_t cid2, int waitMs) {
  if (link_.Lost()) {
    owner_.Wait(waitMs);
    return 1;
  }
  return Attempt(cid2, 1, waitMs) == kParseOk ? 0 : 1;
}

int CommProtocol::Attempt(uint8_t cid2, int attempt, int waitMs) {
  // Fast mode takes the first frame that comes: a late answer to an
  // earlier request must not be on the line by then. Nothing is sent when
  // a stop came during the guard.
  if (owner_.FastMode() && !ClearLine(cid2, waitMs + std::max(owner_.GapMs(), 0))) return kParseNoFrame;
  BuildRequest(cid2);
  owner_.Wait(waitMs);
  const int result = ParseResponse(cid2);
  const ParseResult r = attempt_.result;
  lineBusy_ = r == ParseResult::kNoFrame || r == ParseResult::kIncomplete || r == ParseResult::kLateOrForeign;
  busySinceMs_ = owner_.SteadyNowMs();
  attempt_.attempt = attempt;
  owner_.PublishAttempt(attempt_);
  if (result == kParseOk) owner_.PublishDecoded(cid2);
  owner_.EnableSendButton();
  UpdateStats();
  return result;
}

// The display lock keeps a clear from landing between a change and its
// display (the owner's Show*/Log* calls never wait for another thread).

uint32_t CommProtocol::Increment(uint32_t CommStats::*count) {
  std::lock_guard lock(statsMutex_);
  return ++(owner_.Stats().*count);
}

void CommProtocol::CountSent() {
  std::lock_guard display(displayMutex_);
  owner_.ShowSentCount(Increment(&CommStats::sentCount));
}

void CommProtocol::CountAnswered() {
  std::lock_guard display(displayMutex_);
  owner_.ShowAnsweredCount(Increment(&CommStats::answeredCount));
}

void CommProtocol::UpdateStats() {
  std::lock_guard display(displayMutex_);
  CommStats now;
  uint32_t before = 0;
  bool clamped = false;
  {
    std::lock_guard lock(statsMutex_);
    CommStats& s = owner_.Stats();
    // An answer counted after a clear must not exceed the frames sent.
    clamped = s.sentCount < s.answeredCount;
    if (clamped) s.answeredCount = s.sentCount;
    before = s.failureCount;
    s.failureCount = s.sentCount - s.answeredCount;
    // Cleared between send and parse, nothing has been sent: no rate to
    // divide out, so 0.
    const float ratio = s.sentCount == 0 ? 0.0f
        : static_cast<float>(static_cast<double>(s.failureCount) / static_cast<double>(s.sentCount));
    s.failureRate = static_cast<float>(static_cast<double>(ratio) * 100.0);
    now = s;
  }
  // Its box showed the answer counted after the clear; what stands is the
  // clamped count.
  if (clamped) owner_.ShowAnsweredCount(now.answeredCount);
  owner_.ShowFailureCount(now.failureCount);
  if (now.failureCount != before) owner_.LogFail(static_cast<int32_t>(now.failureCount));
  std::string rate;
  FormatFixed(now.failureRate, rate, 2);
  owner_.ShowFailureRate(rate);
}

void CommProtocol::ClearStats() {
  std::lock_guard display(displayMutex_);
  {
    std::lock_guard lock(statsMutex_);
    owner_.Stats() = CommStats{};
  }
  owner_.ShowSentCount(0);
  owner_.ShowAnsweredCount(0);
  owner_.ShowFailureCount(0);
  std::string rate;
  FormatFixed(0.0f, rate, 2);
  owner_.ShowFailureRate(rate);
}

CommStats CommProtocol::StatsSnapshot() {
  std::lock_guard lock(statsMutex_);
  return owner_.Stats();
}

}  // namespace zelvan
