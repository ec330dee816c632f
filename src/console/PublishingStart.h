// How a run starts to publish its records, for the window and the command
// line alike: the options prepared for the port, the publisher made (it
// starts connecting at once), and a bounded wait for its first attempt's
// outcome. With --mqtt-required a broker not reached ends the start, and
// the run does not go on; without, the run goes on and the publisher keeps
// trying with backoff. A stop (a signal) ends the wait early. The words
// for people are the caller's: the result says what happened.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "console/Publishing.h"
#include "insight/mqtt/MqttOptions.h"

namespace zelvan {

enum class PublishingStartEnd : uint8_t {
  kStarted,       // `publisher` is made; `first` says how its first attempt stands
  kRefused,       // the options cannot be used for this port (`error` says why)
  kBrokerNeeded,  // --mqtt-required, and `first` says why the broker was not reached
  kStopped,       // --mqtt-required, and a stop came before the first outcome
};

struct PublishingStartResult {
  PublishingStartEnd end = PublishingStartEnd::kRefused;
  std::string error;
  MqttStatus first;   // at the end of the wait
  bool stopped = false;  // a stop had come by the end of the wait
  MqttTarget target;
  // "HOST:PORT PREFIX/LINE/#": where a subscriber finds the line's messages.
  std::string where;
  std::unique_ptr<Publishing> publisher;  // kStarted only
};

class PublishingStart {
 public:
  struct Wait {
    // How long a run that does not insist on the broker waits for its
    // first outcome before its first transaction; --mqtt-required waits
    // for the first attempt's end, whatever it takes.
    std::chrono::milliseconds unrequired{0};
    // Looked at during the wait; none: the wait ends only by its time.
    std::function<bool()> stopped;
  };

  // Told on the publisher's thread each time its state changes, from its
  // first attempt on, with the broker it is about; it returns quickly.
  using Told = std::function<void(const MqttStatus&, const MqttTarget&)>;

  static PublishingStartResult Start(const MqttOptions& options, const std::string& portName,
                                     const Wait& wait, Told told);
};

}  // namespace zelvan
