/*
 * Blocks the calling thread for at least the requested milliseconds.
 */
#include "QuietConsoleView.h"

#include <chrono>
#include <thread>

namespace zelvan::bench {

void QuietConsoleView::Wait(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

}  // namespace zelvan::bench
