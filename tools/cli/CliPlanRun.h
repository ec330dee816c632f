// zelvan-cli test: a test plan run from the command line. The plan is read
// whole first (a bad one is refused, naming file, line and column, before
// any port is opened); then every line's port is opened with a console core
// of its own, the lines run in parallel, a table line per step goes out as
// each step ends, and the run ends with a summary per unit, the reports
// asked for and the exit status.
#pragma once

#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "CliOptions.h"
#include "PlanStop.h"
#include "SignalWatch.h"
#include "plan/Plan.h"
#include "plan/PlanReport.h"
#include "util/UtcClock.h"

namespace zelvan::cli {

class CliMqtt;

class CliPlanRun {
 public:
  CliPlanRun(const CliOptions& options, SignalWatch& signals, std::FILE* out);
  ~CliPlanRun();
  CliPlanRun(const CliPlanRun&) = delete;
  CliPlanRun& operator=(const CliPlanRun&) = delete;

  // The exit status: 0 every unit passed, 1 one failed, 2 a bad plan or
  // port, 3 a port lost, 4 the output or a report could not be written,
  // 5 the recording could not be made, 128 + the signal when stopped.
  int Run();

 private:
  struct Line;  // one port: its view, core, plan line and recording

  // The plan with the command line's say over it; false (said on stderr) when
  // it cannot be run.
  bool ReadPlan(plan::Plan& plan);
  // 0, or the exit status when publishing or a recording could not start
  // (said on stderr). A port that cannot be opened is the report's to say.
  int OpenLines(const plan::Plan& plan);
  // The publisher of the plan's line named `line`; null before it opened.
  CliMqtt* PublisherOf(const plan::Plan& plan, const std::string& line);
  // Writes text out as it is; a failed write is kept for the exit status.
  void Print(std::string_view text);
  bool WriteReports(const plan::PlanReport& report);
  int ExitStatus(const plan::PlanReport& report, bool reportsWritten);

  const CliOptions& options_;
  PlanStop stop_;
  std::FILE* out_;
  std::mutex outMutex_;
  int outputError_ = 0;
  SystemUtcClock clock_;
  std::vector<std::unique_ptr<Line>> lines_;
  bool recordingFailed_ = false;
};

}  // namespace zelvan::cli
