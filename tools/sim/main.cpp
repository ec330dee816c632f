// zelvan-sim: a simulated unit on a pseudo-terminal.
#include <cstdio>
#include <string>

#include "tools/sim/PtyPort.h"
#include "tools/sim/SignalWatch.h"
#include "tools/sim/SimOptions.h"
#include "tools/sim/SimServer.h"
#include "util/Version.h"

using zelvan::sim::OptionsStatus;
using zelvan::sim::PtyPort;
using zelvan::sim::PtyStatus;
using zelvan::sim::ServeResult;
using zelvan::sim::SignalWatch;
using zelvan::sim::SimOptions;
using zelvan::sim::SimServer;

namespace {

constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
constexpr int kDrainMs = 1000;

}  // namespace

int main(int argc, char** argv) {
  SimOptions options;
  std::string message;
  // Only kRun gets past this switch. Help and version print to stdout and return 0, while a usage
  // error prints to stderr and returns 2, all before a port is opened.
  switch (SimOptions::Parse(argc, argv, options, message)) {
    case OptionsStatus::kHelp:
      std::fputs(SimOptions::HelpText().c_str(), stdout);
      return 0;
    case OptionsStatus::kVersion:
      std::printf("zelvan-sim %s\n", zelvan::kVersion);
      return 0;
    case OptionsStatus::kUsageError:
      std::fprintf(stderr, "zelvan-sim: %s\n%s", message.c_str(), SimOptions::UsageLine().c_str());
      return kExitUsage;
    case OptionsStatus::kRun:
      break;
  }
  SignalWatch signals;
  // Comes before the port, so a failure here returns with no port opened and no link made.
  if (!signals.Start()) {
    std::perror("zelvan-sim: signalfd");
    return kExitFailed;
  }
  PtyPort port;
  // The link is tried only after Open succeeds and only if a path was given; message then holds
  // the text of whichever call failed.
  if (port.Open(message) != PtyStatus::kOk ||
      (!options.linkPath.empty() && port.MakeLink(options.linkPath, message) != PtyStatus::kOk)) {
    std::fprintf(stderr, "zelvan-sim: %s\n", message.c_str());
    return kExitFailed;
  }
  // The first line of stdout is the port; whoever started us waits for it.
  std::printf("%s\n", port.SlavePath().c_str());
  // Stdout to a pipe is fully buffered, so without this flush the reader could wait for the path
  // while Run serves.
  std::fflush(stdout);

  // The server keeps references to port and signals, so both must outlive it. The trace goes to
  // stderr, apart from the port line.
  SimServer server(options, port, signals, options.trace ? stderr : nullptr);
  const ServeResult result = server.Run();
  if (result == ServeResult::kHungUp) port.WaitDrained(kDrainMs);
  port.Close();
  // A stop signal and a planned hang-up both exit with 0.
  if (result == ServeResult::kLineFailed) {
    std::fprintf(stderr, "zelvan-sim: the line failed\n");
    return kExitFailed;
  }
  return 0;
}
