// The X server's view of a start: a connection of the bench's own that is
// told of every window mapped on the screen's root, as a window manager is.
// What a user sees is a window mapped; this stamps it from outside the
// process that maps it, so the program itself can be measured unchanged.
#pragma once

#include <cstdint>

struct xcb_connection_t;

namespace zelvan::bench {

class MapWatch {
 public:
  MapWatch();  // on $DISPLAY
  ~MapWatch();
  MapWatch(const MapWatch&) = delete;
  MapWatch& operator=(const MapWatch&) = delete;

  bool Connected() const { return connection_ != nullptr; }
  // Forgets the maps seen so far.
  void Drain();
  // The monotonic time (ns) at which the next top-level window was mapped,
  // or 0 when none was before `deadlineNs`.
  int64_t NextMap(int64_t deadlineNs);

 private:
  xcb_connection_t* connection_ = nullptr;
};

int64_t MonotonicNs();

}  // namespace zelvan::bench
