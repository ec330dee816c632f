/*
 * Looks for the port in the CLI's stderr up to 100 times, pausing between looks in a 100 ms wait
 * for a stdout line that its test never accepts.
 */
#include "support/ServedPort.h"

#include <regex>
#include <string>

namespace zelvan::metrics_test {

int ServedPort(e2e::CliProcess& cli) {
  static const std::regex kServing("serving metrics at http://127\\.0\\.0\\.1:([0-9]+)/metrics");
  for (int i = 0; i < 100; ++i) {
    std::smatch m;
    const std::string err = cli.Stderr();
    if (std::regex_search(err, m, kServing)) return std::stoi(m[1]);
    cli.WaitForLine([](const std::string&) { return false; }, 100);
  }
  return 0;
}

}  // namespace zelvan::metrics_test
