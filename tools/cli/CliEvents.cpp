/*
 * Turns transaction and port events into single lines on err_, and the run's counters into a
 * closing summary. OnTransaction keeps each unit's last state in answering_ under mutex_ and
 * speaks only when that state is new or has changed; Summary reads the same map to say how each
 * unit stands. Tell takes no lock itself, so it can be called with mutex_ held or not.
 */
#include "CliEvents.h"

#include "util/TerminalText.h"

namespace zelvan::cli {

void CliEvents::OnTransaction(const TransactionOutcome& outcome) {
  // A stop or a lost line says nothing about the unit.
  if (outcome.end != TransactionEnd::kAnswered && outcome.end != TransactionEnd::kUnanswered) return;
  const bool answered = outcome.Answered();
  const std::string unit = "unit " + std::to_string(outcome.address);
  {
    std::lock_guard lock(mutex_);
    // try_emplace inserts only when the address has no entry, so `first` marks the unit's first
    // counted transaction. Outcomes answered, answered, unanswered give "answers", then nothing,
    // then "stopped answering".
    const auto [it, first] = answering_.try_emplace(outcome.address, answered);
    if (!first && it->second == answered) return;
    it->second = answered;
    if (first) {
      Tell(unit + (answered ? " answers" : " does not answer"));
      return;
    }
  }
  Tell(unit + (answered ? " answers again" : " stopped answering"));
}

std::string CliEvents::PortLost(const std::string& port) {
  return "the port was lost: " + TerminalText::Quoted(port);
}

void CliEvents::OnPort(const PortEvent& event) {
  if (event.change == PortChange::kLost) Tell(PortLost(event.portName));
  if (event.change == PortChange::kBack) Tell("the port is back: " + TerminalText::Quoted(event.portName));
}

void CliEvents::Tell(const std::string& sentence) {
  std::fprintf(err_, "zelvan-cli: %s\n", sentence.c_str());
}

std::vector<std::string> CliEvents::Summary(const CommStats& line, const std::string& failureRate,
                                            const UnitStats& units) const {
  std::vector<std::string> lines;
  lines.push_back("summary: " + std::to_string(line.sentCount) + " sent, " +
                  std::to_string(line.answeredCount) + " answered, " +
                  std::to_string(line.failureCount) + " failed, failure rate " +
                  (failureRate.empty() ? "0.00" : failureRate) + " %");
  std::lock_guard lock(mutex_);
  for (const auto& [address, snapshot] : units.Snapshot()) {
    const CommandFigures& total = snapshot.total;
    const auto state = answering_.find(address);
    // A unit can have figures but no entry in the map, when none of its transactions ended as
    // answered or unanswered; its line then ends without a state.
    const char* now = state == answering_.end() ? "" : state->second ? ", answering" : ", not answering";
    lines.push_back("unit " + std::to_string(address) + ": " + std::to_string(total.transactions) +
                    " transactions, " + std::to_string(total.answered) + " of " +
                    std::to_string(total.attempts) + " attempts answered" + now);
  }
  return lines;
}

}  // namespace zelvan::cli
