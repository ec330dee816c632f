// zelvan-sim: a simulated unit on a pseudo-terminal or a TCP port.
#include <cstdio>
#include <string>

#include "tools/sim/PtyPort.h"
#include "tools/sim/SignalWatch.h"
#include "tools/sim/SimOptions.h"
#include "tools/sim/SimServer.h"
#include "tools/sim/TcpListenPort.h"
#include "util/Version.h"

using zelvan::sim::OptionsStatus;
using zelvan::sim::PtyPort;
using zelvan::sim::PtyStatus;
using zelvan::sim::ServeResult;
using zelvan::sim::SignalWatch;
using zelvan::sim::SimOptions;
using zelvan::sim::SimLine;
using zelvan::sim::SimServer;
using zelvan::sim::SimTap;
using zelvan::sim::TcpListenPort;

namespace {

// 1 is for failures at run time, 2 for a bad command line.
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

// The pseudo-terminal (and its link), or the TCP port; `name` is what a
// console opens.
bool OpenLine(const SimOptions& options, PtyPort& pty, TcpListenPort& tcp, std::string& name,
              std::string& message) {
  if (options.listen) {
    if (!tcp.Listen(options.listenHost, options.listenPort, message)) return false;
    name = tcp.Name();
    return true;
  }
  // The link is made only once the port is open, and an empty path skips it. Either failure leaves
  // its reason in `message`.
  if (pty.Open(message) != PtyStatus::kOk ||
      (!options.linkPath.empty() && pty.MakeLink(options.linkPath, message) != PtyStatus::kOk)) {
    return false;
  }
  name = pty.SlavePath();
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  SimOptions options;
  std::string message;
  switch (SimOptions::Parse(argc, argv, options, message)) {
    case OptionsStatus::kHelp:
      std::fputs(SimOptions::HelpText().c_str(), stdout);
      return 0;
    case OptionsStatus::kVersion:
      std::printf("zelvan-sim %s\n", zelvan::kVersion);
      return 0;
    case OptionsStatus::kUsageError:
      std::fprintf(stderr, "zelvan-sim: %s\nTry 'zelvan-sim --help' for more information.\n",
                   message.c_str());
      return kExitUsage;
    case OptionsStatus::kRun:
      break;
  }
  // Started before the name is printed, so a stop signal from a starter that has just read the
  // name finds the watch in place.
  SignalWatch signals;
  if (!signals.Start()) {
    std::perror("zelvan-sim: signalfd");
    return kExitFailed;
  }
  // Both ports exist but only the chosen one is opened. They and the tap are declared before the
  // server, which keeps references to them, so they outlive it.
  PtyPort pty;
  TcpListenPort tcp;
  SimTap tap;
  std::string name;
  if (!OpenLine(options, pty, tcp, name, message) ||
      !tap.Open(options.tapPath, options.tapRxPath, options.tapTxPath, message)) {
    std::fprintf(stderr, "zelvan-sim: %s\n", message.c_str());
    return kExitFailed;
  }
  // The first line of stdout is the port; whoever started us waits for it.
  std::printf("%s\n", name.c_str());
  // Stdout into a pipe is buffered in full; without the flush the waiting starter would see
  // nothing while the server runs.
  std::fflush(stdout);

  // The two port types are siblings, so one side needs the cast to give the conditional a common
  // type.
  SimLine& line = options.listen ? static_cast<SimLine&>(tcp) : pty;
  // The trace goes to stderr, which leaves stdout to the port name. With no tap open, the null
  // pointer spares the server the copying.
  SimServer server(options, line, signals, options.trace ? stderr : nullptr, tap.Active() ? &tap : nullptr);
  const ServeResult result = server.Run();
  if (tap.Active()) {
    // A last read, before Close, so the total includes what listeners wrote after the server's
    // last check.
    tap.TakeListenerBytes();
    if (options.trace) {
      std::fprintf(stderr, "-- tap: listeners wrote %llu bytes, %llu bytes not taken\n",
                   static_cast<unsigned long long>(tap.ListenerBytes()),
                   static_cast<unsigned long long>(tap.Dropped()));
    }
    tap.Close();
  }
  pty.Close();
  tcp.Close();
  // A planned hang-up and a stop signal both exit 0. Over TCP a failed connection does not end
  // Run, because Drop returns true while the listener is open.
  if (result == ServeResult::kLineFailed) {
    std::fprintf(stderr, "zelvan-sim: the line failed\n");
    return kExitFailed;
  }
  return 0;
}
