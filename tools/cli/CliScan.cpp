#include "CliScan.h"

#include <algorithm>
#include <cstdio>

#include "protocol/CommandSet.h"
#include "protocol/FrameCodec.h"
#include "util/GbkText.h"

namespace zelvan::cli {
namespace {

std::string Utf8(const std::string& gbk) { return GbkToUtf8(UntilNul(gbk)); }

}  // namespace

int CliScan::Run(const CliOptions& options) {
  core_.SetFastMode(true);  // a silent address costs the whole wait; an answer, only its time
  // Another unit's answer, late or misrouted, must not pass for this address's.
  core_.CheckAnswerAddress(true);
  printer_.ShowLog(false);
  const std::vector<int> found = Sweep(options);
  std::vector<ScanUnit> units;
  bool allRead = true;
  for (const int address : found) {
    units.push_back(ScanUnit{address, {}, {}, {}, {}});
    if (!ReadUnit(units.back())) allRead = false;
  }
  Print(options, units);
  return !units.empty() && allRead ? 0 : 1;
}

std::vector<int> CliScan::Sweep(const CliOptions& options) {
  sweptTo_ = options.scan.from - 1;
  int waitMs = WaitTimeMs(core_.BaudRate());
  if (options.scan.timeoutMs > 0) waitMs = std::min(waitMs, options.scan.timeoutMs);
  std::vector<int> found;
  for (int address = options.scan.from; address <= options.scan.to; ++address) {
    if (!ready_()) break;
    core_.SetAddress(static_cast<uint8_t>(address));
    const bool answered = core_.Submit(Command::Probe(kGetAddress, waitMs)).Wait().Answered();
    if (answered) found.push_back(address);
    if (answered || !stop_.Requested()) sweptTo_ = address;  // else its wait was cut short
    if (options.scan.progress) {
      std::fprintf(stderr, "address %d: %s\n", address, answered ? "answered" : "no answer");
    }
  }
  return found;
}

bool CliScan::ReadUnit(ScanUnit& unit) {
  core_.SetAddress(static_cast<uint8_t>(unit.address));
  // What an earlier unit answered must not pass for this one's.
  core_.EditRecords([](DeviceRecords& r) { r.info = DeviceInfo{}; });
  const bool version = ready_() && core_.Submit(Command::Read(kGetProtocolVersion)).Wait().Answered();
  const bool maker = ready_() && core_.Submit(Command::Read(kGetMakerInfo)).Wait().Answered();
  const DeviceInfo info = core_.Snapshot().info;
  if (version) unit.protocolVersion = Utf8(info.protocolVersion);
  if (maker) {
    unit.collectorName = Utf8(info.collectorName);
    unit.softwareVersion = Utf8(info.softwareVersion);
    unit.manufacturerName = Utf8(info.manufacturerName);
  }
  return version && maker;
}

void CliScan::Print(const CliOptions& options, const std::vector<ScanUnit>& units) {
  // A stop (a signal, the port lost) leaves the addresses after sweptTo_ unasked.
  if (stop_.Requested()) {
    std::fprintf(stderr, "zelvan-cli: %s\n",
                 ScanReport::StoppedText(options.scan.from, sweptTo_, options.scan.to).c_str());
  }
  if (options.json) {
    printer_.Line(ScanReport::Json(units));
    if (units.empty() && sweptTo_ >= options.scan.from) {
      std::fprintf(stderr, "zelvan-cli: %s\n",
                   ScanReport::NoUnitText(options.scan.from, sweptTo_).c_str());
    }
    return;
  }
  for (const std::string& line : ScanReport::Table(units, options.scan.from, sweptTo_)) {
    printer_.Line(line);
  }
}

}  // namespace zelvan::cli
