// The records of the line, in the order they happen: each request sent,
// what each attempt found, each valid answer decoded, bytes dropped before
// a fast request, the port opened, closed or lost, and each transaction's
// end. Everything the console shows, counts or stores is derived from
// them by subscribers (AttemptSubscriber).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "protocol/CommandSet.h"
#include "protocol/DeviceRecords.h"
#include "protocol/ParseResult.h"
#include "util/UtcClock.h"

namespace zelvan {

// A request just written, before its wait: the send log's line and the
// sent count come from it.
struct SentRequest {
  uint64_t transactionId = 0;
  int64_t writtenUtcMs = 0;
  uint8_t address = 0;
  uint8_t command = 0;  // CID2
  int attempt = 1;
  std::vector<uint8_t> bytes;  // the frame as byte values, as the send log shows it
  // Heard on a line another master drives (a listener sends nothing):
  // `writtenUtcMs` is when its last character came, and `requestCheck`
  // what its fields say.
  bool heard = false;
  ParseResult requestCheck = ParseResult::kOk;
};

struct AttemptRecord {
  uint64_t transactionId = 0;
  int64_t writtenUtcMs = 0;  // UTC, ms since the epoch, when the request was written
  uint8_t address = 0;
  uint8_t command = 0;       // CID2
  int attempt = 1;           // 1..4 within its transaction
  std::vector<uint8_t> request;  // the characters written, SOI to EOI
  // The frame found, SOI to EOI; for kIncomplete what came of it from SOI;
  // empty when none.
  std::vector<uint8_t> answer;
  int32_t answerMs = -1;     // end of the write to the answer's last byte; -1 when none
  // The line clock's milliseconds at the end of the write: times that span
  // attempts (a plan's answer time across retries) are reckoned from it.
  int64_t writtenLineMs = 0;
  ParseResult result = ParseResult::kNoFrame;
  uint8_t returnCode = 0;    // RTN of the frame found, when it had one
  // VER of the frame found ("0x21"), when it had one and answers this
  // request: the records keep it as the protocol version, valid or not.
  std::string protocolVersion;
  // Heard: the request and its answer were another master's; answerMs is
  // from the request's last character to the answer's.
  bool heard = false;
};

// Fast mode: what was dropped from the line before a request of `command`
// went out, so it could not pass for that request's answer: bytes an
// earlier transaction left, or a late answer that came within the quiet-
// line guard after an unanswered attempt.
struct DroppedBytes {
  int64_t utcMs = 0;
  uint8_t address = 0;
  uint8_t command = 0;  // of the request about to go out
  std::vector<uint8_t> bytes;
};

// A valid answer after decoding: the records as they now stand.
struct DecodedAnswer {
  int64_t utcMs = 0;
  uint8_t address = 0;  // of the unit that answered: each unit's records are its own
  uint8_t command = 0;
  DeviceData data;
  AlarmFlags alarms;
  DeviceInfo info;
  RefreshRequest refresh;  // which windows the answer touches
  bool heard = false;      // decoded from an answer another master asked for
};

enum class PortChange : uint8_t {
  kOpened,
  kClosed,    // by the console
  kLost,      // the line went away by itself (the unit hung up, the adapter was pulled)
  kReleased,  // the console closed a lost port: the fail record says when it went
  kBack,      // a lost port opened again by its name (reconnecting)
  kOpening,     // an open begins (a device server may take seconds to answer)
  kOpenFailed,  // it did not open
  kGaveUp,      // a port away is tried no more (closed by hand, the tries turned off, a stop)
};

// Where the port's life stands after a change.
enum class PortPhase : uint8_t {
  kClosed,    // never opened, closed by the console, or an open failed
  kOpening,
  kOpen,      // also once back after a loss
  kLost,      // went away by itself, not yet let go, and not to be tried again
  kAway,      // went away while reconnecting: let go and tried again until back
  kReleased,  // went away and let go, tried no more
};

struct PortEvent {
  PortChange change = PortChange::kOpened;
  std::string portName;
  int64_t utcMs = 0;
  UtcTime at;  // the same moment, as the log stamps it
  PortPhase phase = PortPhase::kOpen;  // after the change
};

enum class TransactionEnd : uint8_t {
  kAnswered,
  kUnanswered,  // every attempt failed
  kStopped,     // a stop ended it before its attempts were made
  kLost,        // the line had gone: nothing was sent
};

// How a transaction ended, after the record of its last attempt.
struct TransactionOutcome {
  uint64_t id = 0;  // counts up from 1 over the console's life
  uint8_t address = 0;
  uint8_t command = 0;
  TransactionEnd end = TransactionEnd::kUnanswered;
  int attempts = 0;  // made, each with its record
  ParseResult lastResult = ParseResult::kNoFrame;  // of the last attempt made
  bool heard = false;  // another master's: its retries are the attempts
  bool Answered() const { return end == TransactionEnd::kAnswered; }
};

// What a listener hears that belongs to no exchange of its own.
enum class StrayKind : uint8_t {
  kUnsolicited,  // an answer with no request before it
  kLateAnswer,   // an answer after the request's wait was over
  kNoise,        // bytes outside any frame
  kUnreadable,   // a frame whose fields cannot be told (too short, overlong, garbled)
};

struct HeardStray {
  int64_t utcMs = 0;  // when its last byte came
  StrayKind kind = StrayKind::kNoise;
  std::vector<uint8_t> bytes;  // a frame's, as heard (noise is counted, not kept)
  int32_t noiseBytes = 0;      // kNoise: how many
  ParseResult check = ParseResult::kNoFrame;  // a frame's: what its fields say
  uint8_t address = 0;    // a frame's ADR
  uint8_t command = 0;    // kLateAnswer: the request's CID2
  int32_t afterMs = -1;   // kLateAnswer: from the request's last character
};

}  // namespace zelvan
