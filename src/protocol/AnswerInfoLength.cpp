#include "protocol/AnswerInfoLength.h"

namespace zelvan {

namespace {
constexpr size_t kFrameOverhead = 18;  // SOI, VER..LENGTH, CHKSUM, EOI
}

int ExpectedAnswerInfoChars(uint8_t cid2) {
  switch (cid2) {
    case 0x42: return 12;  // three 16-bit values
    case 0x43: return 2;   // on/off
    case 0x47: return 26;  // six 16-bit values and one byte
    case 0x4D: return 14;  // the module clock, seven bytes
    case 0x51: return 34;  // characters as they are: 10 + 4 + 20
    case 0x82: return 12;  // six bytes, alarms in 3..5
    case 0x83: return 4;   // state and locks
    case 0x45:
    case 0x49:
    case 0x4E:
    case 0x4F:
    case 0x50: return 0;   // acknowledged with an empty INFO
    default: return -1;
  }
}

bool AnswerInfoFits(uint8_t cid2, size_t frameChars) {
  const int expected = ExpectedAnswerInfoChars(cid2);
  if (expected < 0) return true;
  return frameChars == kFrameOverhead + static_cast<size_t>(expected);
}

}  // namespace zelvan
