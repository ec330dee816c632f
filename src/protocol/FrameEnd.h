// How far the bytes received so far are from ending a frame: the rule a
// wait for an answer is handed, so the link that waits counts and reads
// bytes without knowing what a frame is.
#pragma once

#include <cstdint>
#include <span>

namespace zelvan {

// True when the bytes have a 0x7E followed, later, by a 0x0D.
bool HoldsFrame(std::span<const uint8_t> held);
// Characters still to come before the frame under way (from the last
// 0x7E held) ends: from its length field once its header is in, before
// that what the shortest frame still needs (no valid frame ends sooner).
// 0 when nothing is held or a frame is; -1 when no 0x7E is held or its
// length field is not a valid one.
int32_t CharsToFrameEnd(std::span<const uint8_t> held);
// The two as a wait asks them (a link's Awaited): 0 once a frame is held,
// the shortest frame before anything has come, else CharsToFrameEnd.
int32_t FrameCharsToGo(std::span<const uint8_t> held);

}  // namespace zelvan
