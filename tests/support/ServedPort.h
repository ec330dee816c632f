// The port a zelvan-cli started with "--metrics 0" serves on, from the line
// it writes on stderr; the stdout it writes meanwhile is read on, so a
// flooding poll never stalls on a full pipe.
#pragma once

#include "support/CliProcess.h"

namespace zelvan::metrics_test {

// 0 when the CLI has not said so within 10 s.
int ServedPort(e2e::CliProcess& cli);

}  // namespace zelvan::metrics_test
