// The serving loop: requests in from the line, answers out, faults on the
// way, until a stop signal or the planned hang-up.
#pragma once

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <string_view>

#include "tools/sim/FaultInjector.h"
#include "tools/sim/LinePacer.h"
#include "tools/sim/OutputQueue.h"
#include "tools/sim/RequestScanner.h"
#include "tools/sim/SignalWatch.h"
#include "tools/sim/SimBus.h"
#include "tools/sim/SimLine.h"
#include "tools/sim/SimOptions.h"
#include "tools/sim/SimTap.h"

namespace zelvan::sim {

// kReplaced: another console connected, which takes the line over.
enum class ServeResult { kStopped, kHungUp, kLineFailed, kReplaced };

class SimServer {
 public:
  // `trace` receives one line per request and answer; nullptr for none.
  // `tap`, when given, gets a copy of every byte received and sent.
  SimServer(const SimOptions& options, SimLine& line, SignalWatch& signals, std::FILE* trace,
            SimTap* tap = nullptr);

  // Serves until a stop signal, or until the line is gone (a hang-up
  // included) when no other console can come; a hang-up has waited for
  // the last answer to leave.
  ServeResult Run();

  // Bytes as a trace shows them: printable ASCII as it is, \r, \n, \\ and
  // \xNN for the rest.
  static std::string Escape(std::string_view bytes);

 private:
  enum class FlushResult { kIdle, kBlocked, kAnswerLimit, kFailed };
  bool AwaitConsole();
  bool TakeSignals();
  ServeResult ServeLine();
  bool ReadLine(int64_t nowMs);
  void HandleFrame(const std::string& frame, int64_t nowMs);
  void Queue(const Delivery& d, int64_t nowMs);
  // The bytes as the line carries them; returns the trace note.
  std::string QueuePaced(const Delivery& d, int64_t readyMs);
  FlushResult Flush(int64_t nowMs);
  // One piece of --jabber's noise; false when the line failed.
  bool Jabber();
  void Trace(const std::string& line);
  // A listener wrote to a tap: it never may.
  void CheckTap();

  SimLine& line_;
  SignalWatch& signals_;
  std::FILE* trace_;
  SimTap* tap_;
  int delayMs_;
  bool pace_;
  int turnaroundMs_;
  long hangupAfter_;
  long answersSent_ = 0;
  int lineBaud_ = 0;  // as last traced
  bool writeBlocked_ = false;
  bool jabber_;
  std::mt19937 noise_;  // --jabber's bytes, from --seed
  SimBus units_;
  FaultInjector faults_;
  LinePacer pacer_;
  OutputQueue output_;
  RequestScanner scanner_;
};

}  // namespace zelvan::sim
