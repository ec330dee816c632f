// What a transaction needs of the line: write a request, the bytes that
// came back (in arrival order, with their times, to be taken or waited for
// through the ring buffer), the rate the fixed wait is reckoned from, and
// whether the line went away by itself. SerialLink is the real one; tests
// use one in memory.
#pragma once

#include <cstdint>

#include "serial/RxRingBuffer.h"

namespace zelvan {

class Link {
 public:
  virtual ~Link() = default;
  // The bytes written; 0 when the line is closed or the write failed.
  virtual int Write(const uint8_t* bytes, int n) = 0;
  virtual RxRingBuffer& Received() = 0;
  virtual int Rate() const = 0;
  virtual bool Lost() const = 0;
};

}  // namespace zelvan
