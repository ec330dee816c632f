// What one attempt did, and what one valid answer decoded to. The line
// worker publishes both to its subscribers (traffic log, statistics,
// recording, trends) in the order they happened.
#pragma once

#include <cstdint>
#include <vector>

#include "protocol/CommandSet.h"
#include "protocol/DeviceRecords.h"
#include "protocol/ParseResult.h"

namespace zelvan {

struct AttemptRecord {
  int64_t writtenUtcMs = 0;  // UTC, ms since the epoch, when the request was written
  uint8_t address = 0;
  uint8_t command = 0;       // CID2
  int attempt = 1;           // 1..4 within its transaction
  std::vector<uint8_t> request;  // the characters written, SOI to EOI
  // The frame found, SOI to EOI; for kIncomplete what came of it from SOI;
  // empty when none.
  std::vector<uint8_t> answer;
  int32_t answerMs = -1;     // end of the write to the answer's last byte; -1 when none
  ParseResult result = ParseResult::kNoFrame;
  uint8_t returnCode = 0;    // RTN of the frame found, when it had one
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
  uint8_t command = 0;
  DeviceData data;
  AlarmFlags alarms;
  DeviceInfo info;
  RefreshRequest refresh;  // which windows the answer touches
};

}  // namespace zelvan
