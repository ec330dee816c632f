// A window's benches let it run in its own event loop while they wait.
#pragma once

#include <functional>

namespace zelvan::bench {

// The event loop until `done` (looked at every `everyMs`) or `ms` pass;
// whether `done` holds at the end.
bool RunUntil(const std::function<bool()>& done, int ms, int everyMs = 10);

}  // namespace zelvan::bench
