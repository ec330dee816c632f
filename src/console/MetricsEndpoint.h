// A console's line served for Prometheus to scrape: the line's metrics hear
// its record stream, and a small HTTP listener serves GET /metrics on a
// thread of its own, rendering a snapshot per scrape; the broker's figures
// are read from the publisher, when the run publishes, at the scrape. The
// window and the command line start it the same way.
#pragma once

#include <string>

#include "console/ConsoleCore.h"
#include "insight/metrics/LineMetrics.h"
#include "util/HttpListener.h"
#include "util/ListenAddress.h"

namespace zelvan {

inline constexpr const char* kMetricsPath = "/metrics";

class MetricsEndpoint {
 public:
  // `line` names the port until the record of its opening does.
  MetricsEndpoint(ConsoleCore& core, std::string line, HttpLimits limits = {});
  ~MetricsEndpoint();  // stops
  MetricsEndpoint(const MetricsEndpoint&) = delete;
  MetricsEndpoint& operator=(const MetricsEndpoint&) = delete;

  // Hears the stream from now on and serves; false, with the system's reason
  // in `error`, when the address cannot be bound (nothing is heard then).
  bool Start(const ListenAddress& where, std::string& error);
  uint16_t Port() const { return http_.Port(); }
  // The page a scrape gets now.
  std::string Page() const;
  // Stops serving and leaves the stream. Once; later calls do nothing.
  void Stop();

 private:
  ConsoleCore& core_;
  LineMetrics metrics_;
  HttpListener http_;
  bool listening_ = false;
};

}  // namespace zelvan
