// --quiet for the command line: in place of the traffic log, a line on
// stderr for each event that matters on a line left running (the port lost
// or back, a unit that stops or starts answering), and a summary at the
// end. The broker's and the recording's own lines (CliMqtt, CliRecording)
// and the log file's are told on stderr the same way.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "console/CommStats.h"
#include "insight/stats/UnitStats.h"
#include "transaction/AttemptSubscriber.h"

namespace zelvan::cli {

class CliEvents final : public AttemptSubscriber {
 public:
  explicit CliEvents(std::FILE* err) : err_(err) {}

  void OnAttempt(const AttemptRecord& /*record*/) override {}
  // A unit's first transaction says whether it answers; after that, each
  // change does.
  void OnTransaction(const TransactionOutcome& outcome) override;
  void OnPort(const PortEvent& event) override;

  // Any thread: "zelvan-cli: " and the sentence, one line.
  void Tell(const std::string& sentence);
  // `the port was lost: "/dev/ttyUSB0"`: the one wording of every command's
  // lost port, the name escaped.
  static std::string PortLost(const std::string& port);

  // "summary: 30 sent, 24 answered, 6 failed, failure rate 20.00 %", then
  // for each unit heard "unit 3: 2 transactions, 0 of 8 attempts answered,
  // not answering".
  std::vector<std::string> Summary(const CommStats& line, const std::string& failureRate,
                                   const UnitStats& units) const;

 private:
  std::FILE* err_;
  mutable std::mutex mutex_;
  std::map<uint8_t, bool> answering_;  // by address, once its first transaction ended
};

}  // namespace zelvan::cli
