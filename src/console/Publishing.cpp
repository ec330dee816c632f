/*
 * Feeds attempt records to both a statistics counter and an MQTT publisher, and lets the publisher
 * pull the counted figures back through a callback.
 */
#include "console/Publishing.h"

#include "insight/mqtt/MqttPublisher.h"
#include "insight/stats/PerCommandJson.h"
#include "insight/stats/UnitStats.h"

namespace zelvan {

Publishing::Publishing(MqttSettings settings) : figures_(std::make_unique<UnitStats>()) {
  // Must be set before the settings are moved into the publisher, whose thread may call it from
  // then on. It captures the counter's raw pointer, which stays valid because figures_ is
  // destroyed after publisher_.
  settings.figures = [figures = figures_.get()] {
    std::vector<std::pair<uint8_t, std::string>> out;
    for (const auto& [address, snapshot] : figures->Snapshot()) out.emplace_back(address, PerCommandJson(snapshot));
    return out;
  };
  publisher_ = std::make_unique<MqttPublisher>(std::move(settings));
}

Publishing::~Publishing() { Stop(); }

void Publishing::Stop() { publisher_->Stop(); }

MqttStatus Publishing::Status() const { return publisher_->Status(); }

MqttStatus Publishing::WaitForFirstOutcome(std::chrono::milliseconds timeout) const {
  return publisher_->WaitForFirstOutcome(timeout);
}

void Publishing::PublishPlan(uint8_t address, std::string json) {
  publisher_->PublishPlan(address, std::move(json));
}

void Publishing::OnAttempt(const AttemptRecord& record) {
  // Counted first, so figures asked for once this record is queued already include it.
  figures_->OnAttempt(record);
  publisher_->OnAttempt(record);
}

void Publishing::OnDecoded(const DecodedAnswer& answer) { publisher_->OnDecoded(answer); }

void Publishing::OnPort(const PortEvent& event) { publisher_->OnPort(event); }

}  // namespace zelvan
