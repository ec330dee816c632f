#include "console/MetricsEndpoint.h"

#include <utility>

#include "insight/metrics/MetricsText.h"

namespace zelvan {

MetricsEndpoint::MetricsEndpoint(ConsoleCore& core, std::string line, HttpLimits limits)
    : core_(core),
      metrics_(std::move(line)),
      http_(kMetricsPath, [this] { return HttpPage{kMetricsContentType, Page()}; }, limits) {}

MetricsEndpoint::~MetricsEndpoint() { Stop(); }

bool MetricsEndpoint::Start(const ListenAddress& where, std::string& error) {
  if (listening_) return true;
  core_.Subscribe(metrics_);
  if (!http_.Start(where, error)) {
    core_.Unsubscribe(metrics_);
    return false;
  }
  listening_ = true;
  return true;
}

std::string MetricsEndpoint::Page() const {
  MetricsSnapshot snapshot = metrics_.Snapshot();
  if (const std::optional<MqttStatus> status = core_.Insights().PublisherStatus()) {
    snapshot.broker = BrokerFigures{status->state == MqttState::kConnected, status->published,
                                    status->dropped, status->queued};
  }
  return MetricsText::Render(snapshot);
}

void MetricsEndpoint::Stop() {
  if (!listening_) return;
  listening_ = false;
  http_.Stop();
  core_.Unsubscribe(metrics_);
}

}  // namespace zelvan
