// A publishing process for the last-will test: connects with
// `mqtt-will-child URL LINE`, prints "ready" once connected (or "failed"),
// then waits to be killed.
#include <unistd.h>

#include <cstdio>

#include "insight/mqtt/MqttPublisher.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  const zelvan::MqttUrlResult url = zelvan::MqttUrl::Parse(argv[1], nullptr);
  if (!url.ok()) return 2;
  zelvan::MqttSettings settings;
  settings.target = url.target;
  settings.line = argv[2];
  zelvan::MqttPublisher publisher(settings);
  const zelvan::MqttStatus status = publisher.WaitForFirstOutcome(std::chrono::seconds(5));
  std::puts(status.state == zelvan::MqttState::kConnected ? "ready" : "failed");
  std::fflush(stdout);
  for (;;) pause();
}
