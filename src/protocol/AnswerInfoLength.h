// How many INFO characters a valid answer to each command carries, as its
// decoder reads them. The console never compares them with LENID; an answer
// that does not fit is most likely a late answer to an earlier command,
// which the statistics and the recording make visible.
#pragma once

#include <cstddef>
#include <cstdint>

namespace zelvan {

// INFO characters of the answer to `cid2`; -1 for a code outside the twelve.
int ExpectedAnswerInfoChars(uint8_t cid2);

// Whether a valid answer frame of `frameChars` characters (SOI to EOI) to
// `cid2` carries the INFO its decoder reads. Codes outside the twelve fit.
bool AnswerInfoFits(uint8_t cid2, size_t frameChars);

}  // namespace zelvan
