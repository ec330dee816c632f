// A console view that shows nothing: the poll cycle's timing without a
// terminal's cost. The snapshot is kept all the same, as in every run.
#pragma once

#include "console/ConsoleView.h"

namespace zelvan::bench {

class QuietConsoleView final : public ConsoleView {};

}  // namespace zelvan::bench
