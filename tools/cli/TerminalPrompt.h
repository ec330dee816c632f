// A test plan's prompt step on the command line: its text goes out with the
// table, and the operator's Enter is read from the terminal. With no
// terminal on stdin nobody can answer, and prompts are skipped.
#pragma once

#include <functional>
#include <string>

#include "plan/PlanLine.h"

namespace zelvan::cli {

class TerminalPrompt final : public plan::PlanPrompt {
 public:
  // `print` writes one line out; `stopFd` becomes readable when the run is
  // stopped, which ends a question no one answers.
  TerminalPrompt(std::function<void(const std::string&)> print, int stopFd)
      : print_(std::move(print)), stopFd_(stopFd) {}

  bool Attached() const override;
  // False when the run was stopped or the terminal closed before an Enter.
  bool Ask(const std::string& unit, const std::string& text) override;

 private:
  std::function<void(const std::string&)> print_;
  int stopFd_;
};

}  // namespace zelvan::cli
