// A child of the start bench: its window built, shown, and its first expose
// reported on stdout with the marks on the way (monotonic ns: main entered,
// application object made, window built, show() returned, exposed) and the
// platform; then it runs until stopped by pid.
#pragma once

#include <cstdint>
#include <functional>

class QWidget;

namespace zelvan::bench {

int ShowAndReport(int64_t entered, int64_t applied, const std::function<QWidget*()>& build);

}  // namespace zelvan::bench
