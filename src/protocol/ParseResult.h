// What checking a received frame found. Each member has one meaning; the
// console's numeric codes (shown and logged) come from ResultCode().
#pragma once

#include <cstdint>

namespace zelvan {

enum class ParseResult : uint8_t {
  kOk,
  kNoFrame,         // no complete frame among the bytes at hand
  kTooShort,        // a frame under 18 characters: no fields to read
  kBadVersion,      // VER is not 0x21
  kBadReturnCode,   // RTN is not 0x00
  kBadDeviceType,   // CID1 is not 0x60
  kBadChecksum,     // CHKSUM does not match the characters received
  kBadLength,       // LENGTH does not match the INFO characters received
  kIncomplete,      // a frame begun but not ended when the wait was over
  kLateOrForeign,   // a whole frame that answers another request or address
  // Fast mode: the line brought bytes through every wait of the quiet-line
  // guard, so the request was not sent.
  kLineNeverQuiet,
};
// The last member: tables by result are this long plus one.
inline constexpr ParseResult kLastParseResult = ParseResult::kLineNeverQuiet;

// The console's codes: 0 valid, 1 no frame (whole or for this request) or
// bad version, 2 checksum, 4 return code, length or too short, 6 device type.
constexpr int ResultCode(ParseResult result) {
  switch (result) {
    case ParseResult::kOk: return 0;
    case ParseResult::kNoFrame:
    case ParseResult::kIncomplete:
    case ParseResult::kLateOrForeign:
    case ParseResult::kLineNeverQuiet:
    case ParseResult::kBadVersion: return 1;
    case ParseResult::kBadChecksum: return 2;
    case ParseResult::kTooShort:
    case ParseResult::kBadReturnCode:
    case ParseResult::kBadLength: return 4;
    case ParseResult::kBadDeviceType: return 6;
  }
  return 1;
}

// A short English name, for files and reports.
constexpr const char* ResultName(ParseResult result) {
  switch (result) {
    case ParseResult::kOk: return "ok";
    case ParseResult::kNoFrame: return "no_answer";
    case ParseResult::kTooShort: return "too_short";
    case ParseResult::kBadVersion: return "bad_version";
    case ParseResult::kBadReturnCode: return "return_code";
    case ParseResult::kBadDeviceType: return "bad_cid1";
    case ParseResult::kBadChecksum: return "bad_checksum";
    case ParseResult::kBadLength: return "bad_length";
    case ParseResult::kIncomplete: return "incomplete";
    case ParseResult::kLateOrForeign: return "late_or_foreign";
    case ParseResult::kLineNeverQuiet: return "line_never_quiet";
  }
  return "unknown";
}

}  // namespace zelvan
