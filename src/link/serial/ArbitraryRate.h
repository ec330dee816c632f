// Rates outside the termios B-constants, through the Linux termios2/BOTHER
// interface. Its kernel header clashes with <termios.h>, so it lives in a
// source file of its own and this header includes neither.
#pragma once

namespace zelvan {

// Sets input and output rate of the open terminal `fd` to `rate` and reads
// back what the driver took. Returns that rate, or -1 when refused.
int SetArbitraryRate(int fd, int rate);

}  // namespace zelvan
