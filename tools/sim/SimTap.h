// A listener's view of the simulated line: pseudo-terminals on which every
// byte the unit receives and sends is copied, in order, as a listener on
// the bus hears them (one tap for both directions, or one for each, as an
// RS-232 Y cable gives them). A listener must never write: whatever
// arrives from a tap is read, counted and traced.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "tools/sim/PtyPort.h"

namespace zelvan::sim {

class SimTap {
 public:
  // Opens the taps `bothPath`, `rxPath` and `txPath` ask for (empty: none)
  // and points each path at its port; false with the reason.
  bool Open(const std::string& bothPath, const std::string& rxPath, const std::string& txPath,
            std::string& message);
  // Bytes the unit received (from the console) or sent.
  void Copy(const uint8_t* bytes, size_t n, bool received);
  // Reads what listeners wrote; how many bytes that was, this time.
  size_t TakeListenerBytes();
  uint64_t ListenerBytes() const { return fromListeners_; }
  // Bytes no listener took in time (its buffer full): a bus does not wait.
  uint64_t Dropped() const { return dropped_; }
  bool Active() const { return both_.Fd() >= 0 || rx_.Fd() >= 0 || tx_.Fd() >= 0; }
  void Close();

 private:
  static bool OpenOne(PtyPort& port, const std::string& path, std::string& message);
  void Write(PtyPort& port, const uint8_t* bytes, size_t n);

  PtyPort both_;
  PtyPort rx_;
  PtyPort tx_;
  uint64_t fromListeners_ = 0;
  uint64_t dropped_ = 0;
};

}  // namespace zelvan::sim
