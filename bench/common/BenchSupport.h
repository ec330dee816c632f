// What the benches that start children share: a child's line read with a
// deadline, and the machine's load as /proc/loadavg gives it.
#pragma once

#include <string>

namespace zelvan::bench {

// The first line on `fd` (with its newline), read within `ms`; what came
// when the time ran out or the pipe ended.
std::string ReadLine(int fd, int ms);

// "1-minute 5-minute 15-minute".
std::string LoadAverage();

}  // namespace zelvan::bench
