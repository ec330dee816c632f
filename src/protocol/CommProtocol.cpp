#include "protocol/CommProtocol.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <thread>

#include "protocol/DeviceRecords.h"
#include "serial/RxRingBuffer.h"
#include "transaction/TrafficLog.h"
#include "util/NumberFormat.h"
#include "util/SteadyMs.h"

namespace zelvan {

namespace {

uint8_t HexDigit(uint8_t nibble) {
  return static_cast<uint8_t>(nibble <= 9 ? 0x30 + nibble : 0x37 + nibble);
}

// Any character reads as some value: the device's text is never rejected
// here, only by the checksum and length tests.
int HexValue(uint8_t c) { return c <= 0x39 ? c - 0x30 : c - 0x37; }

uint8_t PairAt(const uint8_t* chars, int at) { return CommProtocol::HexPairToByte(chars[at], chars[at + 1]); }

uint16_t WordAt(const uint8_t* chars, int at) {
  return static_cast<uint16_t>(PairAt(chars, at) << 8 | PairAt(chars, at + 2));
}

// Checksum over every character of the frame. The 8-bit count of
// Checksum() would leave the tail of a frame over 260 characters unchecked
// and let a corrupted one through; below that both agree.
uint16_t FrameChecksum(const uint8_t* chars, int count) {
  uint32_t sum = 0;
  for (int i = 0; i < count; ++i) sum += chars[i];
  return static_cast<uint16_t>(0u - sum);
}

constexpr int kMinFrameLength = 18;  // a frame with no INFO
constexpr int kMaxRequestInfo = (kRequestBufferSize - kMinFrameLength) / 2;

}  // namespace

CommProtocol::CommProtocol(ProtocolOwner& owner) : owner_(owner) {}

uint16_t CommProtocol::ByteToHexPair(uint8_t b) {
  return static_cast<uint16_t>(HexDigit(b >> 4) << 8 | HexDigit(b & 0x0F));
}

uint8_t CommProtocol::HexPairToByte(uint8_t high, uint8_t low) {
  return static_cast<uint8_t>((HexValue(high) * 16 + HexValue(low)) & 0xFF);
}

uint32_t CommProtocol::MakeLength(uint32_t lenid) {
  const uint32_t sum = (lenid & 0x0F) + ((lenid >> 4) & 0x0F) + ((lenid >> 8) & 0x0F);
  const uint32_t lchksum = (0u - sum) & 0x0F;
  return lchksum * 4096 + lenid;
}

uint32_t CommProtocol::Checksum(const uint8_t* chars, uint8_t count) {
  uint32_t sum = 0;
  for (int i = 0; i < count; ++i) sum += chars[i];
  return 0u - sum;
}

int CommProtocol::WaitTimeMs(int baudRate) {
  constexpr int kMinimumMs = 500;
  if (baudRate <= 0) return kMinimumMs;
  const int quotient = 1500000 / baudRate;
  return quotient <= kMinimumMs ? kMinimumMs : quotient;
}

// --- requests ---

void CommProtocol::BuildRequest(uint8_t cid2) {
  const auto adr = static_cast<uint8_t>(owner_.ReadAddress() & 0xFF);
  const int n = std::clamp(owner_.PrepareInfo(cid2), 0, kMaxRequestInfo);
  const CommandInfo info = owner_.CommandBytes();
  const uint32_t length = MakeLength(static_cast<uint32_t>(2 * n));

  std::array<uint8_t, kRequestBufferSize> bytes{};  // the frame as byte values
  int nb = 0;
  bytes[nb++] = kSoi;
  for (uint8_t b : {kProtocolVersion, adr, kDeviceType, cid2}) bytes[nb++] = b;
  bytes[nb++] = static_cast<uint8_t>(length >> 8);
  bytes[nb++] = static_cast<uint8_t>(length & 0xFF);
  for (int i = 0; i < n; ++i) bytes[nb++] = info[static_cast<size_t>(i)];

  std::array<uint8_t, kRequestBufferSize> chars{};  // the frame as sent
  int nc = 0;
  chars[nc++] = kSoi;
  for (int i = 1; i < nb; ++i) {
    const uint16_t pair = ByteToHexPair(bytes[i]);
    chars[nc++] = static_cast<uint8_t>(pair >> 8);
    chars[nc++] = static_cast<uint8_t>(pair & 0xFF);
  }
  const uint16_t checksum = FrameChecksum(chars.data() + 1, nc - 1);
  for (uint8_t b : {static_cast<uint8_t>(checksum >> 8), static_cast<uint8_t>(checksum & 0xFF)}) {
    bytes[nb++] = b;
    const uint16_t pair = ByteToHexPair(b);
    chars[nc++] = static_cast<uint8_t>(pair >> 8);
    chars[nc++] = static_cast<uint8_t>(pair & 0xFF);
  }
  bytes[nb++] = kEoi;
  chars[nc++] = kEoi;

  attempt_ = AttemptRecord{};
  attempt_.address = adr;
  attempt_.command = cid2;
  attempt_.request.assign(chars.data(), chars.data() + nc);
  writeStartMs_ = SteadyMs();
  owner_.WritePort(chars.data(), nc);
  writeEndMs_ = SteadyMs();
  attempt_.writtenUtcMs = owner_.NowUtcMs();
  owner_.LogTx(bytes.data(), nb);
  CountSent();
}

// --- responses ---

int CommProtocol::ParseResponse(uint8_t cid2) {
  std::array<uint8_t, kCollectBufferSize> frame{};
  int length = 0;
  int64_t eoiArrivalMs = 0;
  attempt_.answer.clear();
  attempt_.answerMs = -1;
  attempt_.returnCode = 0;
  attempt_.result = CollectFrame(frame.data(), length, eoiArrivalMs)
                        ? (NoteAnswer(frame.data(), length, eoiArrivalMs),
                           CheckFrame(frame.data(), length, cid2))
                        : ReportNoFrame();
  return ResultCode(attempt_.result);
}

// What the attempt record keeps of the frame found. A frame whose last byte
// came before this request was written answers an earlier one: it has no
// answer time of its own.
void CommProtocol::NoteAnswer(const uint8_t* frame, int length, int64_t eoiArrivalMs) {
  attempt_.answer.assign(frame, frame + length);
  if (length >= 9) attempt_.returnCode = PairAt(frame, 7);
  if (eoiArrivalMs >= writeStartMs_ && writeStartMs_ > 0) {
    attempt_.answerMs = static_cast<int32_t>(std::max<int64_t>(0, eoiArrivalMs - writeEndMs_));
  }
}

bool CommProtocol::CollectFrame(uint8_t* frame, int& length, int64_t& eoiArrivalMs) {
  // The buffer is asked for anew at every step: the receive thread may add
  // bytes while the frame is being collected.
  uint8_t byte = 0;
  while (owner_.RxBuffer().Read(&byte, 1) == 1) {
    if (byte != kSoi) continue;  // noise before a frame
    frame[0] = kSoi;
    int p = 1;
    // A frame begun but cut short by an empty buffer is abandoned, and so
    // is one with no EOI within the collection buffer; its bytes stay
    // consumed and the scan goes on for the next SOI.
    while (p < kCollectBufferSize && owner_.RxBuffer().Count() > 0) {
      if (owner_.RxBuffer().Read(&frame[p], 1, &eoiArrivalMs) != 1) break;
      if (frame[p] == kEoi) {
        length = p + 1;
        return true;
      }
      ++p;
    }
  }
  return false;
}

ParseResult CommProtocol::CheckFrame(const uint8_t* frame, int length, uint8_t cid2) {
  owner_.LogRx(frame, length);
  // Too short to hold its own fields: nothing in it can be read.
  if (length < kMinFrameLength) return ParseResult::kTooShort;
  const int p = length - 1;  // position of EOI
  const uint16_t computed = FrameChecksum(frame + 1, p - 5);

  const uint8_t version = PairAt(frame, 1);
  const uint16_t versionText = ByteToHexPair(version);
  owner_.SetProtocolVersion(std::string("0x") + static_cast<char>(versionText >> 8) +
                            static_cast<char>(versionText & 0xFF));

  if (version != kProtocolVersion) return ParseResult::kBadVersion;
  if (PairAt(frame, 7) != 0x00) return ParseResult::kBadReturnCode;
  if (PairAt(frame, 5) != kDeviceType) return ParseResult::kBadDeviceType;
  if (computed != WordAt(frame, p - 4)) return ParseResult::kBadChecksum;
  const uint16_t lengthField = WordAt(frame, 9);
  if (MakeLength(static_cast<uint32_t>(p - 17)) != lengthField) return ParseResult::kBadLength;

  StoreInfo(frame, lengthField & 0x0FFF, cid2);
  CountAnswered();
  owner_.ShowStatus("OK");
  owner_.InsertReceiveNote(kNoteMatched);
  owner_.DecodeResponse(cid2);
  return ParseResult::kOk;
}

void CommProtocol::StoreInfo(const uint8_t* frame, int lenid, uint8_t cid2) {
  // ReceivedInfo holds 100 bytes; whatever a longer INFO carries past them
  // is dropped rather than written beyond it.
  constexpr int kRoom = static_cast<int>(std::tuple_size_v<ReceivedInfo>);
  const uint8_t* info = frame + 13;
  if (cid2 == 0x51) {  // this answer's INFO is text, taken as it is
    owner_.StoreReceived(info, std::min(lenid, kRoom));
    return;
  }
  std::array<uint8_t, kRoom> bytes{};
  const int n = std::min(lenid / 2, kRoom);
  for (int i = 0; i < n; ++i) bytes[static_cast<size_t>(i)] = PairAt(info, 2 * i);
  owner_.StoreReceived(bytes.data(), n);
}

ParseResult CommProtocol::ReportNoFrame() {
  static constexpr uint8_t kNothing[1] = {};
  owner_.LogRx(kNothing, 0);
  owner_.ShowStatus("FALSE");
  owner_.InsertReceiveNote(kNoteNoData);
  return ParseResult::kNoFrame;
}

void CommProtocol::DiscardLeftovers() {
  std::array<uint8_t, RxRingBuffer::kStorage> left{};
  const int n = owner_.RxBuffer().Read(left.data(), static_cast<int32_t>(left.size()));
  if (n > 0) owner_.LogDiscarded(left.data(), n);
}

// --- transaction ---

int CommProtocol::Transact(uint8_t cid2) {
  for (int attempt = 1; attempt <= kMaxAttempts; ++attempt) {
    if (owner_.LinkLost()) {
      // Nothing can be sent on a line that went away: no frame is logged
      // or counted, and the wait still paces a caller that loops.
      owner_.Wait(WaitTimeMs(owner_.BaudRate()));
      return 1;
    }
    if (Attempt(cid2, attempt, WaitTimeMs(owner_.BaudRate())) == kParseOk) return 0;
    if (owner_.StopRequested()) return 1;
  }
  return 1;
}

int CommProtocol::TransactOnce(uint8_t cid2, int waitMs) {
  if (owner_.LinkLost()) {
    owner_.Wait(waitMs);
    return 1;
  }
  return Attempt(cid2, 1, waitMs) == kParseOk ? 0 : 1;
}

int CommProtocol::Attempt(uint8_t cid2, int attempt, int waitMs) {
  // A late answer to an earlier command would otherwise be taken as
  // this one's; retries still take a late answer to their own request.
  if (attempt == 1 && owner_.FastMode()) DiscardLeftovers();
  BuildRequest(cid2);
  owner_.Wait(waitMs);
  const int result = ParseResponse(cid2);
  attempt_.attempt = attempt;
  owner_.PublishAttempt(attempt_);
  if (result == kParseOk) owner_.PublishDecoded(cid2);
  owner_.EnableSendButton();
  UpdateStats();
  return result;
}

// The owner's Show*/Log* calls may wait for the user-interface thread,
// which may itself be clearing the statistics: the counts' own lock is
// never held across them, and the display lock keeps a clear from landing
// between a change and its display.

void CommProtocol::CountSent() {
  std::lock_guard display(displayMutex_);
  uint32_t sent = 0;
  {
    std::lock_guard lock(statsMutex_);
    sent = ++owner_.Stats().sentCount;
  }
  owner_.ShowSentCount(sent);
}

void CommProtocol::CountAnswered() {
  std::lock_guard display(displayMutex_);
  uint32_t answered = 0;
  {
    std::lock_guard lock(statsMutex_);
    answered = ++owner_.Stats().answeredCount;
  }
  owner_.ShowAnsweredCount(answered);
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

void CommProtocol::ClearStats(const std::function<void()>& serve) {
  std::unique_lock display(displayMutex_, std::defer_lock);
  // The holder may be waiting for this very thread to show its count.
  while (!display.try_lock()) {
    if (serve) serve();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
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
