// The port's life in one place: closed, opening, open, lost (went away by
// itself), away (lost while reconnecting: let go and tried again by its
// name until back), released (lost and let go for good). Each change is a
// PortEvent into the console's stream, stamped by the console's clock and
// carrying the phase it leads to; the state is for any thread to read.
//
// The changes come from the line worker, one at a time, so the records
// keep its order; only Notice() comes from the port's own thread, which
// must not wait: it remembers when the line went and sends nothing.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "console/PortState.h"
#include "transaction/AttemptRecord.h"
#include "transaction/AttemptSubscriber.h"
#include "util/UtcClock.h"

namespace zelvan {

class PortKeeper {
 public:
  // `sink` takes the records (the console's stream); `clock` stamps them.
  PortKeeper(AttemptSubscriber& sink, const UtcClock& clock);

  // On: a port that goes away by itself is tried again until it is back.
  void SetReconnect(bool on) { reconnect_.store(on); }
  bool Reconnect() const { return reconnect_.load(); }
  // On: the line's loss is a stop too, unless the port is tried again.
  void SetStopWhenLost(bool on) { stopWhenLost_.store(on); }
  bool StopWhenLost() const { return stopWhenLost_.load(); }

  PortState State() const;
  bool Away() const { return State().phase == PortPhase::kAway; }

  // --- on the line worker ---
  void Opening(const std::string& portName, int rate);
  void Opened(const std::string& portName, int rate);
  void OpenFailed(const std::string& portName);
  void Closed(const std::string& portName);
  // A loss the port's thread noticed, for the worker to tell.
  struct Loss {
    PortEvent event;
    uint64_t opening = 0;  // the opening it ends
  };
  // A loss a transaction met on the worker, before the port's thread told
  // it: the same loss, whichever is told first.
  Loss Met(const std::string& portName) const;
  // A loss is told once for its opening, whoever noticed it first: false
  // when it was told already or the port was opened again since.
  bool Claim(const Loss& loss);
  // The claimed loss into the stream: away when the port is to be tried
  // again, else lost.
  void Lost(const Loss& loss, bool tryAgain);
  // The lost port let go: its record says when the line went.
  void Released(const std::string& portName);
  // The port away opened again by its name.
  void Back(const std::string& portName);
  // The port away is tried no more (closed by hand, the tries turned off,
  // a stop, or open again meanwhile): `to` is where it stands. False when
  // it was not away.
  bool GiveUp(PortPhase to);

  // --- on the port's thread, at once ---
  // The line went away: stamped now, told later by the worker.
  Loss Notice(const std::string& portName);

 private:
  PortEvent Event(PortChange change, const std::string& portName) const;
  // The new phase, then its record, in the worker's order.
  void Change(PortChange change, const std::string& portName, PortPhase phase);
  void Send(PortEvent event, PortPhase phase);

  AttemptSubscriber& sink_;
  const UtcClock& clock_;
  std::atomic<bool> reconnect_{false};
  std::atomic<bool> stopWhenLost_{false};
  mutable std::mutex mutex_;
  PortState state_;
  std::optional<UtcTime> lostAt_;  // when the line last went away, until released
  uint64_t lossToldFor_ = 0;       // the opening whose loss is in the stream
};

}  // namespace zelvan
