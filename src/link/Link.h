// What a transaction needs of the line: write a request, the bytes that
// came back (in arrival order, with their times, to be taken or waited for
// through the ring buffer until a rule of the caller's says they are
// enough: the link knows bytes, not frames), the rate the fixed wait is
// reckoned from, and whether the line went away by itself. SerialLink is the real one; tests
// use one in memory.
#pragma once

#include <cstdint>

#include "link/RxRingBuffer.h"

namespace zelvan {

class Link {
 public:
  virtual ~Link() = default;
  // The bytes written; 0 when the line is closed or the write failed.
  virtual int Write(const uint8_t* bytes, int n) = 0;
  virtual RxRingBuffer& Received() = 0;
  virtual int Rate() const = 0;
  virtual bool Lost() const = 0;

  // Fast mode's wait, on the transaction's thread: until `awaited` says
  // the bytes Received() holds are enough (a whole frame, as the
  // transaction tells it), `deadline` passes, Interrupt() is called or
  // `cancelFd` (when not -1) becomes readable. True when they are enough.
  // A link that has no descriptor to watch may leave `cancelFd` alone.
  virtual bool WaitFor(Awaited awaited, RxRingBuffer::Deadline deadline, int /*cancelFd*/ = -1) {
    return Received().WaitFor(awaited, deadline);
  }
  // Fast mode's quiet-line guard: as WaitFor, but over at the first byte
  // held. True when bytes are held.
  virtual bool WaitForBytes(RxRingBuffer::Deadline deadline, int /*cancelFd*/ = -1) {
    return Received().WaitForBytes(deadline);
  }
  // Ends the waits under way (stop, close).
  virtual void Interrupt() { Received().Interrupt(); }
  // Fast mode on or off: a link may then have the waiting thread read the
  // line itself, which spares a hand-over between threads per answer.
  virtual void ReadWhileWaiting(bool /*on*/) {}
  // On: a waiting thread that reads the line itself takes no more at a
  // time than Received() has room for, so no byte is overwritten: a
  // listener must hear every one. Off, the newest bytes win.
  virtual void KeepEveryByte(bool /*on*/) {}
  // Moves into Received() what has come but not been read yet (a link
  // whose waiting thread reads the line holds it back between waits).
  virtual void TakeArrived() {}
  // What the bytes coming are read toward between waits, as the reader of
  // the line counts it: a link whose receive thread gathers them sleeps
  // as long as the rest needs on the line instead of waking per piece.
  // Until told, it takes each piece as it comes.
  virtual void ReadToward(Awaited /*awaited*/) {}
};

}  // namespace zelvan
