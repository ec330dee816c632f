// zelvan-cli: the console without windows, for terminals and scripts.
#include <cstdio>
#include <string>
#include <vector>

#include "CliCommands.h"
#include "CliConsoleView.h"
#include "CliOptions.h"
#include "JsonReport.h"
#include "SignalWatch.h"
#include "transaction/ConsoleCore.h"
#include "util/UtcClock.h"
#include "util/Version.h"

namespace {

constexpr int kExitFailed = 1;
constexpr int kExitUsageOrPort = 2;

int Usage(const std::string& error) {
  std::fprintf(stderr, "zelvan-cli: %s\n%s", error.c_str(), zelvan::cli::CliOptions::UsageText());
  return kExitUsageOrPort;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace zelvan;
  using namespace zelvan::cli;
  // First, before the core starts any thread.
  SignalWatch signals;
  if (!signals.Ready()) {
    std::fprintf(stderr, "zelvan-cli: cannot watch for SIGINT/SIGTERM\n");
    return kExitFailed;
  }
  CliOptions options;
  std::string error;
  switch (CliOptions::Parse(std::vector<std::string>(argv + 1, argv + argc), options, error)) {
    case ParseStatus::kHelp: std::fputs(CliOptions::UsageText(), stdout); return 0;
    case ParseStatus::kVersion: std::printf("zelvan-cli %s\n", kVersion); return 0;
    case ParseStatus::kUsage: return Usage(error);
    case ParseStatus::kOk: break;
  }
  SystemUtcClock clock;
  CliConsoleView view(options, stdout);
  ConsoleCore core(view, clock);
  if (core.OpenPort() != 1) {
    std::fprintf(stderr, "Can't open connection: %s\n", core.Link().LastOpenReason().c_str());
    return kExitUsageOrPort;
  }
  CliCommands commands(core, view, signals);
  const int result = commands.Run(options);
  if (options.json) {
    view.PrintLine(JsonReport::Build(result, core.StatsSnapshot(), view.FailureRateText(),
                                     core.Snapshot()));
  }
  return result;
}
