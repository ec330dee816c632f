/*
 * Builds one line of JSON by joining strings, without a JSON library. Build sets the order of the
 * parts: decoded numbers go through Object, the alarms through a loop over their entries, and
 * device texts through DeviceText, which turns them into quoted UTF-8. Parts that arrive as
 * finished JSON, such as the per-command figures, are pasted in unchecked, so the caller answers
 * for their syntax. Nothing is kept between calls.
 */
#include "JsonReport.h"

#include <cstdio>
#include <utility>
#include <vector>

#include "util/GbkText.h"

namespace zelvan::cli {
namespace {

using Field = std::pair<const char*, long long>;

// The fields come out in the order of the list. Each value is widened to long long, so whole
// numbers alone can go in: {"a", 1} and {"b", 2} give {"a": 1, "b": 2}, and an empty list gives
// {}.
std::string Object(const std::vector<Field>& fields) {
  std::string out = "{";
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) out += ", ";
    out += JsonReport::Quote(fields[i].first) + ": " + std::to_string(fields[i].second);
  }
  return out + "}";
}

}  // namespace

std::string JsonReport::Quote(std::string_view utf8) {
  std::string out = "\"";
  for (const char ch : utf8) {
    // Where char is signed, a UTF-8 byte such as 0xE4 is negative and would pass the c < 0x20 test
    // below, so the byte is made unsigned before it is compared.
    const auto c = static_cast<unsigned char>(ch);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (c < 0x20 || c == 0x7F) {
          char esc[8];
          std::snprintf(esc, sizeof esc, "\\u%04x", c);
          out += esc;
        } else {
          out += ch;
        }
    }
  }
  return out + "\"";
}

// Quote takes UTF-8, so the decoding has to come before it.
std::string JsonReport::DeviceText(const std::string& gbk) {
  return Quote(GbkToUtf8(UntilNul(gbk)));
}

std::string JsonReport::Build(int result, const CommStats& stats, const std::string& failureRate,
                              const DeviceRecords& records, const std::string& perCommand,
                              const std::string& mqtt, const std::string& perUnit,
                              const std::string& monitor) {
  // The keys up to deviceInfo are written on every call. The last three vanish together with their
  // leading comma when empty, which keeps the object valid. perCommand has no such test and must
  // hold a JSON value.
  return "{\"result\": " + std::to_string(result) + ", \"stats\": " + Stats(stats, failureRate) +
         ", \"perCommand\": " + perCommand + ", \"deviceData\": " + Data(records.data) +
         ", \"alarmFlags\": " + Alarms(records.alarms) + ", \"deviceInfo\": " + Info(records.info) +
         (mqtt.empty() ? "" : ", \"mqtt\": " + mqtt) +
         (perUnit.empty() ? "" : ", \"perUnit\": " + perUnit) +
         (monitor.empty() ? "" : ", \"monitor\": " + monitor) + "}";
}

std::string JsonReport::PerUnit(const std::vector<Unit>& units) {
  std::string out = "[";
  for (const Unit& unit : units) {
    // Before the first unit `out` holds just the bracket, so a size above 1 means that a unit is
    // already there and a comma is due.
    if (out.size() > 1) out += ", ";
    const std::optional<DeviceRecords>& r = unit.records;
    // to_string promotes the uint8_t address to int, so address 1 is written as the digit and not
    // as a raw byte.
    out += "{\"address\": " + std::to_string(unit.address) + ", \"perCommand\": " + unit.perCommand +
           ", \"deviceData\": " + (r ? Data(r->data) : "null") +
           ", \"alarmFlags\": " + (r ? Alarms(r->alarms) : "null") +
           ", \"deviceInfo\": " + (r ? Info(r->info) : "null") + "}";
  }
  return out + "]";
}

std::string JsonReport::Stats(const CommStats& stats, const std::string& failureRate) {
  // The three counts are JSON numbers. The rate is a display text and may be empty, so it is
  // quoted and gives "" rather than a gap.
  return "{\"sentCount\": " + std::to_string(stats.sentCount) +
         ", \"answeredCount\": " + std::to_string(stats.answeredCount) +
         ", \"failureCount\": " + std::to_string(stats.failureCount) +
         ", \"failureRate\": " + Quote(failureRate) + "}";
}

// Values go out as the record holds them, with no scaling here.
std::string JsonReport::Data(const DeviceData& d) {
  return Object({{"indoorTemp", d.indoorTemp},
                 {"indoorHumidity", d.indoorHumidity},
                 {"outdoorTemp", d.outdoorTemp},
                 {"startTemp", d.startTemp},
                 {"stopHumidity", d.stopHumidity},
                 {"tempSetpoint", d.tempSetpoint},
                 {"tempDeviation", d.tempDeviation},
                 {"humiditySetpoint", d.humiditySetpoint},
                 {"humidityDeviation", d.humidityDeviation},
                 {"customParamCount", d.customParamCount},
                 {"powerState", d.powerState},
                 {"fanState", d.fanState},
                 {"coolingState", d.coolingState},
                 {"heatingState", d.heatingState},
                 {"humidifyingState", d.humidifyingState},
                 {"dehumidifyingState", d.dehumidifyingState},
                 {"unitStatus", d.unitStatus},
                 {"unitRole", d.unitRole},
                 {"highPressureLock", d.highPressureLock},
                 {"lowPressureLock", d.lowPressureLock},
                 {"dischargeLock", d.dischargeLock},
                 {"clockYear", d.clockYear},
                 {"clockMonth", d.clockMonth},
                 {"clockDay", d.clockDay},
                 {"clockHour", d.clockHour},
                 {"clockMinute", d.clockMinute},
                 {"clockSecond", d.clockSecond}});
}

std::string JsonReport::Alarms(const AlarmFlags& alarms) {
  std::string out = "[";
  // Alarms count from 1: entry[0] is skipped and entry[24] must exist. The flag in entry[n] lands
  // at index n - 1 of the JSON array.
  for (int i = 1; i <= 24; ++i) {
    if (i > 1) out += ", ";
    out += std::to_string(alarms.entry[static_cast<size_t>(i)]);
  }
  return out + "]";
}

std::string JsonReport::Info(const DeviceInfo& info) {
  return "{\"collectorName\": " + DeviceText(info.collectorName) +
         ", \"softwareVersion\": " + DeviceText(info.softwareVersion) +
         ", \"manufacturerName\": " + DeviceText(info.manufacturerName) +
         ", \"protocolVersion\": " + DeviceText(info.protocolVersion) +
         ", \"deviceAddress\": " + DeviceText(info.deviceAddress) +
         ", \"versionNote\": " + DeviceText(info.versionNote) + "}";
}

}  // namespace zelvan::cli
