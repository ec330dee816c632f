/*
 * Carries a test plan from its file to an exit status. Run reads the plan and applies the options,
 * starts the signal watch, opens one Line per plan line, hands those to the plan runner, then
 * closes them and writes the reports. lines_ keeps the order of plan.lines, and that shared index
 * ties a port's name to its core, recording and publisher. Failures of output and recording don't
 * end the run: they are kept in outputError_ and recordingFailed_ until ExitStatus weighs them.
 */
#include "CliPlanRun.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <functional>
#include <stop_token>

#include "CliEvents.h"
#include "CliMqtt.h"
#include "CliRecording.h"
#include "TerminalPrompt.h"
#include "util/TerminalText.h"
#include "console/ConsoleCore.h"
#include "plan/ConsolePlanLine.h"
#include "plan/JunitReport.h"
#include "plan/PlanJson.h"
#include "plan/PlanReader.h"
#include "plan/PlanRunner.h"
#include "plan/PlanTable.h"

namespace zelvan::cli {

namespace {

constexpr int kExitBadPlan = plan::kExitBadPlanOrPort;
constexpr int kExitBadPublishing = plan::kExitBadPlanOrPort;
constexpr int kExitOutputFailed = 4;
constexpr int kExitRecordingFailed = 5;
constexpr int kExitSignalBase = 128;

// The report as files: false (said on stderr) when one could not be written.
bool WriteFile(const std::string& path, const std::string& text) {
  // Cleared first because a stream need not set errno: a stale value would name the wrong cause,
  // while zero falls back to "write failed".
  errno = 0;
  std::ofstream file(path, std::ios::binary | std::ios::trunc);
  if (file) file << text;
  if (file) file.flush();
  if (file) return true;
  std::fprintf(stderr, "zelvan-cli: cannot write %s: %s\n", path.c_str(),
               errno != 0 ? std::strerror(errno) : "write failed");
  return false;
}

}  // namespace

// A hard stop ends the wait under way on the line at once, and sends
// nothing more; a line gone ends it too.
struct CliPlanRun::Line {
  Line(const UtcClock& clock, PlanStop& stop)
      : core(view, clock), recording(core), mqtt(core),
        onHardStop(stop.Hard(), [this] { core.RequestStop(); }) {
    core.StopWhenLinkLost(true);
  }

  ConsoleView view;  // the table is printed; the frames go into --record's files
  ConsoleCore core;
  CliRecording recording;
  CliMqtt mqtt;  // publishes the line as a poll's run does, and the plan's verdicts
  // Declared after core, so it is destroyed before it: its destructor waits for a callback running
  // on another thread, which therefore can't reach a core already gone.
  std::stop_callback<std::function<void()>> onHardStop;
  std::string openError;  // when the port could not be opened
  std::unique_ptr<plan::ConsolePlanLine> planLine;  // while the port is open
};

CliPlanRun::CliPlanRun(const CliOptions& options, SignalWatch& signals, std::FILE* out)
    : options_(options), stop_(signals), out_(out) {}

// Defined here, where Line is complete, as the unique_ptrs in lines_ need that to delete it.
CliPlanRun::~CliPlanRun() = default;

bool CliPlanRun::ReadPlan(plan::Plan& out) {
  plan::PlanReadResult read = plan::PlanReader::ReadFile(options_.test.planFile);
  if (!read.Ok()) {
    std::fprintf(stderr, "zelvan-cli: %s\n", TerminalText::Escaped(read.error->Text()).c_str());
    return false;
  }
  plan::OverrideLines(read.plan, options_.ports, options_.addresses);
  for (plan::LineSettings& line : read.plan.lines) {
    if (options_.baudGiven) line.baud = std::stoi(options_.baud);
    if (line.port.empty()) {
      std::fprintf(stderr, "zelvan-cli: %s: no port to run on: name one in [settings] or give --port\n",
                   TerminalText::Escaped(options_.test.planFile).c_str());
      return false;
    }
  }
  // Each line publishes under its own name: one given name would mix them.
  if (!options_.mqtt.name.empty() && read.plan.lines.size() > 1) {
    std::fprintf(stderr, "zelvan-cli: --name names one line, but the plan runs %zu; "
                         "leave it out to publish each line under its port's name\n",
                 read.plan.lines.size());
    return false;
  }
  // The option can only switch fast mode on; a plan that asks for it keeps it without the option.
  read.plan.settings.fast = read.plan.settings.fast || options_.fast;
  out = std::move(read.plan);
  return true;
}

int CliPlanRun::OpenLines(const plan::Plan& plan) {
  for (const plan::LineSettings& settings : plan.lines) {
    // Added before the port is tried, so a port that fails still takes its place: with the second
    // of three not opened, lines_[2] still belongs to plan.lines[2].
    lines_.push_back(std::make_unique<Line>(clock_, stop_));
    Line& line = *lines_.back();
    const OpenResult opened = line.core.OpenPort(settings.port, settings.baud);
    if (!opened.Opened()) {
      line.openError = opened.reason;
      std::fprintf(stderr, "zelvan-cli: cannot open the port %s: %s\n",
                   TerminalText::Escaped(settings.port).c_str(), opened.reason.c_str());
      continue;
    }
    const std::stop_token soft = stop_.Soft();
    // Start is given the soft stop to check, so its failure may be a stop and the signal is looked
    // at first: SIGINT (2) gives 130, a failure without a signal gives 2.
    if (options_.mqtt.Enabled() &&
        !line.mqtt.Start(options_.mqtt, settings.port, [soft] { return soft.stop_requested(); }))
      return stop_.Signal() != 0 ? kExitSignalBase + stop_.Signal() : kExitBadPublishing;
    if (!options_.recordDir.empty() && !line.recording.Start(options_.recordDir))
      return kExitRecordingFailed;
    line.core.SetFastMode(plan.settings.fast);
    // Made last: a non-null planLine tells Run that the port is open and that its recording and
    // publisher, where asked for, have started.
    line.planLine = std::make_unique<plan::ConsolePlanLine>(line.core, settings.port, stop_.Soft(),
                                                            stop_.Hard());
  }
  return 0;
}

CliMqtt* CliPlanRun::PublisherOf(const plan::Plan& plan, const std::string& line) {
  for (size_t i = 0; i < lines_.size() && i < plan.lines.size(); ++i)
    if (plan.lines[i].port == line) return &lines_[i]->mqtt;
  return nullptr;
}

void CliPlanRun::Print(std::string_view text) {
  const std::lock_guard<std::mutex> lock(outMutex_);
  // After the first failure nothing more is tried, which keeps that failure's errno for
  // ExitStatus. A failure that leaves errno at 0 is stored as EIO, since 0 means no error here.
  if (outputError_ != 0) return;
  errno = 0;
  if (std::fwrite(text.data(), 1, text.size(), out_) != text.size() || std::fflush(out_) != 0)
    outputError_ = errno != 0 ? errno : EIO;
}

bool CliPlanRun::WriteReports(const plan::PlanReport& report) {
  const std::string junit = plan::JunitReport::Build(report);
  // As a poll's report has its publisher's figures: here one per line.
  std::string mqtt;
  for (const std::unique_ptr<Line>& line : lines_) {
    const std::string figures = line->mqtt.ReportJson();
    if (!figures.empty()) mqtt += (mqtt.empty() ? "" : ", ") + figures;
  }
  const std::string json =
      plan::PlanJson::Build(report, mqtt.empty() ? "" : "\"mqtt\": [" + mqtt + "]");
  bool written = options_.test.junitFile.empty() || WriteFile(options_.test.junitFile, junit);
  const std::string table = plan::PlanTable::Header() + [&] {
    std::string steps;
    for (const plan::LineReport& line : report.lines)
      for (const plan::UnitReport& unit : line.units)
        for (const plan::StepOutcome& step : unit.steps) steps += plan::PlanTable::StepLine(step);
    return steps;
  }() + plan::PlanTable::Summary(report);
  for (const std::unique_ptr<Line>& line : lines_) {
    const std::string folder = line->recording.Folder();
    if (options_.recordDir.empty() || folder.empty()) continue;
    // WriteFile stands left of && so that each file is tried even after an earlier one failed;
    // swapped, one failure would skip the rest.
    written = WriteFile(folder + "/report.xml", junit) && written;
    written = WriteFile(folder + "/report.json", json + "\n") && written;
    written = WriteFile(folder + "/report.txt", table) && written;
  }
  if (options_.json) Print(json + "\n");
  return written;
}

// The first cause that applies wins: lost output or reports, then a signal, a bad or lost port, a
// failed recording, and last the units' own result. So a failed unit (1) with a broken recording
// gives 5, but a lost port (3) stays 3.
int CliPlanRun::ExitStatus(const plan::PlanReport& report, bool reportsWritten) {
  for (const plan::LineReport& line : report.lines)
    if (line.lost)
      std::fprintf(stderr, "zelvan-cli: %s\n", CliEvents::PortLost(line.name).c_str());
  if (outputError_ != 0) {
    std::fprintf(stderr, "zelvan-cli: cannot write the output: %s\n", std::strerror(outputError_));
    return kExitOutputFailed;
  }
  if (!reportsWritten) return kExitOutputFailed;
  if (stop_.Signal() != 0) return kExitSignalBase + stop_.Signal();
  const int status = plan::PlanExitStatus(report);
  if (status == plan::kExitBadPlanOrPort || status == plan::kExitPortLost) return status;
  return recordingFailed_ ? kExitRecordingFailed : status;
}

int CliPlanRun::Run() {
  plan::Plan plan;
  if (!ReadPlan(plan)) return kExitBadPlan;
  if (!stop_.Start()) {
    std::fputs("zelvan-cli: cannot watch for SIGINT/SIGTERM\n", stderr);
    return plan::kExitFailed;
  }
  if (const int refused = OpenLines(plan); refused != 0) return refused;
  std::vector<plan::LineInput> inputs;
  for (size_t i = 0; i < lines_.size(); ++i) {
    Line& line = *lines_[i];
    inputs.push_back(line.planLine
                         ? plan::LineInput::Open(*line.planLine)
                         : plan::LineInput::NotOpened(plan.lines[i].port, line.openError));
  }
  // Prompts go through Print too, so its mutex keeps them from mixing with the table lines that
  // the step callback writes.
  TerminalPrompt prompt([this](const std::string& text) { Print(text + "\n"); }, stop_.SoftFd());
  Print(plan::PlanTable::Header());
  const plan::PlanReport report = plan::PlanRunner::Run(
      plan, inputs, &prompt,
      [&](const plan::StepOutcome& step) {
        Print(plan::PlanTable::StepLine(step));
        if (CliMqtt* mqtt = PublisherOf(plan, step.line))
          mqtt->PublishPlan(step.address, plan::PlanJson::StepMessage(plan.settings.name, step));
      },
      stop_.Soft(),
      [&](const plan::UnitReport& unit) {
        if (CliMqtt* mqtt = PublisherOf(plan, unit.line))
          mqtt->PublishPlan(unit.address, plan::PlanJson::UnitMessage(plan.settings.name, unit));
      });
  for (const std::unique_ptr<Line>& line : lines_) {
    line->planLine.reset();
    // Finish comes first in the expression, so every recording is closed even when an earlier one
    // failed.
    recordingFailed_ = !line->recording.Finish() || recordingFailed_;
    line->mqtt.Finish();
  }
  Print(plan::PlanTable::Summary(report));
  // WriteReports runs before ExitStatus starts, being its argument, so a failed write of the JSON
  // is already in outputError_ when that is read.
  return ExitStatus(report, WriteReports(report));
}

}  // namespace zelvan::cli
