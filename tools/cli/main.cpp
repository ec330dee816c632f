// zelvan-cli: the console without windows, for terminals and scripts.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "CliCommands.h"
#include "CliConsoleView.h"
#include "CliEvents.h"
#include "CliListPorts.h"
#include "CliMonitor.h"
#include "CliMqtt.h"
#include "CliOptions.h"
#include "CliPlanRun.h"
#include "CliProfile.h"
#include "CliRecording.h"
#include "JsonReport.h"
#include "OpenFailureMessage.h"
#include "RunStop.h"
#include "SignalWatch.h"
#include "CliLineClock.h"
#include "CliPrinter.h"
#include "console/ConsoleCore.h"
#include "console/MetricsEndpoint.h"
#include "insight/stats/PerCommandJson.h"
#include "insight/stats/UnitStats.h"
#include "util/NumberFormat.h"
#include "util/RotatingLogFile.h"
#include "util/UtcClock.h"
#include "util/Version.h"

namespace {

constexpr int kExitFailed = 1;
constexpr int kExitUsageOrPort = 2;
constexpr int kExitPortLost = 3;
constexpr int kExitOutputFailed = 4;
constexpr int kExitRecordingFailed = 5;
constexpr int kExitSignalBase = 128;  // the shell's status for a run a signal ended

// A standard descriptor the caller closed gets /dev/null opened read-only:
// no descriptor of ours can land on it, and a write to a closed stdout
// still fails (EBADF) instead of going to a port or a signalfd.
void OccupyStandardDescriptors() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (fcntl(fd, F_GETFD) == -1 && errno == EBADF) {
      if (open("/dev/null", O_RDONLY) < 0) return;
    }
  }
}

// The reason alone: the whole usage would bury it.
int Usage(const std::string& error) {
  std::fprintf(stderr, "zelvan-cli: %s\nTry 'zelvan-cli --help' for more information.\n",
               error.c_str());
  return kExitUsageOrPort;
}

// The command line, then, when it names a profile or its file, the
// command line again over the profile's options.
// A fault in the profile file itself is no usage error: `inFile` says so.
zelvan::cli::ParseStatus ParseWithProfile(const std::vector<std::string>& args,
                                          zelvan::cli::CliOptions& options, std::string& error,
                                          bool& inFile) {
  using namespace zelvan::cli;
  const ParseStatus status = CliOptions::Parse(args, options, error);
  if (status != ParseStatus::kOk || (options.profileName.empty() && options.configFile.empty()))
    return status;
  const std::string file = !options.configFile.empty()
                               ? options.configFile
                               : CliProfile::UserFile(std::getenv("XDG_CONFIG_HOME"),
                                                      std::getenv("HOME"));
  std::vector<ProfileEntry> profile;
  inFile = !CliProfile::Read(file, options.profileName, profile, error);
  if (inFile) return ParseStatus::kUsage;
  options = CliOptions();
  const ParseStatus merged = CliOptions::Parse(args, options, error, profile);
  inFile = options.faultInProfile;
  return merged;
}

int OutputFailed(int error) {
  std::fprintf(stderr, "zelvan-cli: cannot write the output: %s\n",
               error != 0 ? std::strerror(error) : "write failed");
  return kExitOutputFailed;
}

int Help() {
  errno = 0;
  if (std::fputs(zelvan::cli::CliOptions::UsageText().c_str(), stdout) == EOF || std::fflush(stdout) != 0) {
    return OutputFailed(errno);
  }
  return 0;
}

// --metrics: served from before the port opens, so a scrape sees it open.
bool StartMetrics(const zelvan::cli::CliOptions& options, zelvan::MetricsEndpoint& metrics) {
  std::string error;
  zelvan::ListenAddress at = options.metricsAt;
  if (!metrics.Start(at, error)) {
    std::fprintf(stderr, "zelvan-cli: cannot serve metrics at %s: %s\n", at.Text().c_str(),
                 error.c_str());
    return false;
  }
  at.port = metrics.Port();
  std::fprintf(stderr, "zelvan-cli: serving metrics at http://%s%s\n", at.Text().c_str(),
               zelvan::kMetricsPath);
  return true;
}

// How the run ended decides the status; the command's own 0/1 is kept for
// a run that ended by itself (and in the JSON report's "result"). A
// recording cut short by a write error comes after the run's own ends.
// `port` names a lost port, unless --quiet told it already.
int ExitStatus(int result, zelvan::cli::RunStop& stop, bool recorded, const std::string& port,
               bool told) {
  using zelvan::cli::StopReason;
  stop.Requested();  // a port lost meanwhile is a reason too
  if (stop.OutputLost()) return OutputFailed(stop.OutputError());
  switch (stop.Reason()) {
    case StopReason::kPortLost:
      if (!told) std::fprintf(stderr, "zelvan-cli: %s\n", zelvan::cli::CliEvents::PortLost(port).c_str());
      return kExitPortLost;
    case StopReason::kSignal: return kExitSignalBase + stop.Signal();
    case StopReason::kOutputFailed:
    case StopReason::kNone: break;
  }
  return recorded ? result : kExitRecordingFailed;
}

// Each unit heard on the line, with its own figures and records.
std::string PerUnitJson(const zelvan::UnitStats& units, zelvan::ConsoleCore& core) {
  std::vector<zelvan::cli::JsonReport::Unit> list;
  for (const auto& [address, snapshot] : units.Snapshot()) {
    list.push_back({address, zelvan::PerCommandJson(snapshot),
                    core.Insights().Records().UnitSnapshot(address)});
  }
  return zelvan::cli::JsonReport::PerUnit(list);
}

// The command on the open port, with its per-command figures and, when
// asked for, its recording; then the JSON report.
int RunOnPort(const zelvan::cli::CliOptions& options, zelvan::ConsoleCore& core,
              zelvan::cli::CliConsoleView& view, zelvan::cli::CliPrinter& printer,
              zelvan::cli::RunStop& stop) {
  using namespace zelvan;
  using namespace zelvan::cli;
  CliMqtt mqtt(core);
  if (options.mqtt.Enabled() &&
      !mqtt.Start(options.mqtt, options.port, [&stop] { return stop.Requested(); })) {
    return stop.Reason() == StopReason::kSignal ? kExitSignalBase + stop.Signal()
                                                : kExitUsageOrPort;
  }
  CliRecording recording(core);
  if (!options.recordDir.empty() && !recording.Start(options.recordDir)) {
    return kExitRecordingFailed;
  }
  core.SetFastMode(options.fast);
  UnitStats units;
  core.Subscribe(units);
  CliEvents events(stderr);
  if (options.quiet) core.Subscribe(events);
  const int result = CliCommands(core, printer, stop).Run(options);
  printer.Flush();  // the last transaction's lines, before the status is decided
  const bool recorded = recording.Finish();
  mqtt.Finish();
  if (options.quiet) core.Unsubscribe(events);
  if (options.quiet && options.command != CliCommand::kScan) {
    for (const std::string& line : events.Summary(core.StatsSnapshot(), view.FailureRateText(), units))
      printer.Line(line);
  }
  if (options.json && options.command != CliCommand::kScan) {
    const std::string monitor =
        options.command == CliCommand::kMonitor
            ? CliMonitor::SummaryJson(core.Insights().Heard().Snapshot(), core.BaudRate(), options.baudAuto,
                                      core.BytesHeard())
            : std::string();
    printer.Line(JsonReport::Build(result, core.StatsSnapshot(), view.FailureRateText(), core.Snapshot(),
                                   PerCommandJson(core.Insights().Stats().Snapshot()),
                                   mqtt.ReportJson(), PerUnitJson(units, core), monitor));
  }
  core.Unsubscribe(units);
  return ExitStatus(result, stop, recorded, options.port, options.quiet);
}

// --baud auto: each standard rate heard in turn until whole frames with
// valid checksums come; the rate, or 0 (said why) when none brought them.
int SearchRate(zelvan::ConsoleCore& core, const std::string& portName, zelvan::cli::RunStop& stop) {
  using namespace zelvan::cli;
  constexpr int kMsEachRate = 2500;
  const std::vector<int> rates(kAutoBaudRates.begin(), kAutoBaudRates.end());
  // Whoever started the listener knows it is at work (a search may take a while).
  std::printf("monitor: searching for the line's rate on %s\n", portName.c_str());
  std::fflush(stdout);
  const int rate = core.SearchRate(portName, rates, kMsEachRate);
  if (rate > 0) {
    std::fprintf(stderr, "zelvan-cli: listening at %d baud (found by --baud auto)\n", rate);
  } else if (rate == 0 && !stop.Requested()) {
    std::fprintf(stderr,
                 "zelvan-cli: --baud auto heard no whole frames with valid checksums on %s at 1200 to "
                 "57600 baud\n",
                 portName.c_str());
  }
  return rate;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace zelvan;
  using namespace zelvan::cli;
  OccupyStandardDescriptors();
  // Next, before the core starts any thread.
  SignalWatch signals;
  if (!signals.Ready()) {
    std::fprintf(stderr, "zelvan-cli: cannot watch for SIGINT/SIGTERM\n");
    return kExitFailed;
  }
  CliOptions options;
  std::string error;
  bool profileFault = false;
  switch (ParseWithProfile(std::vector<std::string>(argv + 1, argv + argc), options, error,
                           profileFault)) {
    case ParseStatus::kHelp: return Help();
    case ParseStatus::kVersion: std::printf("zelvan-cli %s\n", kVersion); return 0;
    case ParseStatus::kUsage:
      if (!profileFault) return Usage(error);
      std::fprintf(stderr, "zelvan-cli: %s\n", error.c_str());
      return kExitUsageOrPort;
    case ParseStatus::kOk: break;
  }
  if (options.command == CliCommand::kTest) return CliPlanRun(options, signals, stdout).Run();
  if (options.command == CliCommand::kListPorts) {
    return CliListPorts(PortSurvey(PortSurvey::SystemRoots()), stdout, stderr).Run(options.listPorts.paths, options.json);
  }
  RotatingLogFile logFile({options.logFile, options.logMaxBytes, 3, 65536,
                           [](const std::string& sentence) {
                             std::fprintf(stderr, "zelvan-cli: %s\n", sentence.c_str());
                           }});
  if (!options.logFile.empty() && !logFile.Start(error)) {
    std::fprintf(stderr, "zelvan-cli: %s\n", error.c_str());
    return kExitUsageOrPort;
  }
  SystemUtcClock clock;
  RunStop stop(signals);
  CliPrinter printer(stdout, stop);
  if (!options.logFile.empty()) printer.SetLogFile(&logFile);
  printer.ShowLog(!options.quiet);
  CliConsoleView view(printer);
  CliLineClock lineClock(printer);
  ConsoleCore::Options coreOptions;
  coreOptions.lineClock = &lineClock;
  ConsoleCore core(view, clock, coreOptions);
  core.SetAddress(static_cast<uint8_t>(ReadDialogInt(options.address) & 0xFF));
  if (options.command == CliCommand::kPoll && options.addresses.size() > 1) {
    core.SetPollAddresses(options.addresses);
  }
  // A script's run ends with its port, unless it reconnects; a signal or
  // a failed write ends the wait under way at once.
  if (options.poll.reconnect) {
    core.SetReconnect(true);
  } else {
    core.StopWhenLinkLost(true);
    stop.WatchPort([&core] { return core.LinkLost(); });
  }
  stop.Start([&core] { core.RequestStop(); });
  const std::string portName = options.command == CliCommand::kMonitor && !options.ports.empty()
                                   ? options.ports.front()
                                   : options.port;
  MetricsEndpoint metrics(core, portName);
  if (options.metrics && !StartMetrics(options, metrics)) return kExitUsageOrPort;
  int baud = ReadDialogInt(options.baud);
  if (options.command == CliCommand::kMonitor) {
    core.SetListenOnly(true);
    if (options.baudAuto) baud = SearchRate(core, portName, stop);
    // A port that would not open is told so by the open below, at the default rate.
    if (baud < 0) baud = ReadDialogInt(options.baud);
    if (baud == 0) {
      // A signal ends the search as it ends any run.
      return stop.Requested() && stop.Reason() == StopReason::kSignal ? kExitSignalBase + stop.Signal()
                                                                       : kExitUsageOrPort;
    }
  }
  const OpenResult opened = core.OpenPort(portName, baud);
  if (!opened.Opened()) {
    // A signal while connecting cancels the connection: the run ends as
    // any run a signal ends.
    if (stop.Requested() && stop.Reason() == StopReason::kSignal) return kExitSignalBase + stop.Signal();
    std::fprintf(stderr, "%s\n", OpenFailureMessage(opened).c_str());
    return kExitUsageOrPort;
  }
  return RunOnPort(options, core, view, printer, stop);
}
