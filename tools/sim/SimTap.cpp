/*
 * Mirrors the simulated line onto up to three pseudo-terminals. The serving loop hands each chunk
 * it has read or written to Copy, which puts it on the shared port and on the one for its
 * direction; a port with a negative descriptor is skipped. What listeners write is drained by a
 * separate call, and both paths keep running totals.
 */
#include "tools/sim/SimTap.h"

#include <unistd.h>

#include <cerrno>

namespace zelvan::sim {

bool SimTap::OpenOne(PtyPort& port, const std::string& path, std::string& message) {
  if (path.empty()) return true;
  std::string why;
  if (port.Open(why) != PtyStatus::kOk || port.MakeLink(path, why) != PtyStatus::kOk) {
    message = "tap " + path + ": " + why;
    return false;
  }
  return true;
}

bool SimTap::Open(const std::string& bothPath, const std::string& rxPath, const std::string& txPath,
                  std::string& message) {
  // Stops at the first failure, whose reason stays in `message`; ports opened before it are not
  // closed here.
  return OpenOne(both_, bothPath, message) && OpenOne(rx_, rxPath, message) && OpenOne(tx_, txPath, message);
}

void SimTap::Copy(const uint8_t* bytes, size_t n, bool received) {
  Write(both_, bytes, n);
  Write(received ? rx_ : tx_, bytes, n);
}

// Never blocks the unit: what a listener's full buffer cannot take is lost,
// as on a bus.
void SimTap::Write(PtyPort& port, const uint8_t* bytes, size_t n) {
  if (port.Fd() < 0 || n == 0) return;
  size_t done = 0;
  while (done < n) {
    const ssize_t w = ::write(port.Fd(), bytes + done, n - done);
    if (w > 0) {
      done += static_cast<size_t>(w);
      continue;
    }
    if (w < 0 && errno == EINTR) continue;
    break;
  }
  // If 60 of 100 bytes fit, 40 are added. Bytes lost on the shared port and on a direction's port
  // count twice.
  dropped_ += n - done;
}

size_t SimTap::TakeListenerBytes() {
  size_t taken = 0;
  for (PtyPort* port : {&both_, &rx_, &tx_}) {
    if (port->Fd() < 0) continue;
    uint8_t buf[256];
    for (;;) {
      const ssize_t n = ::read(port->Fd(), buf, sizeof buf);
      if (n > 0) {
        taken += static_cast<size_t>(n);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      break;
    }
  }
  fromListeners_ += taken;
  return taken;
}

void SimTap::Close() {
  both_.Close();
  rx_.Close();
  tx_.Close();
}

}  // namespace zelvan::sim
