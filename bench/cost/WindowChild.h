// The console window as zelvan-cost-bench runs it in a child process of its
// own: an application object with the windows' font, the console shown, the
// port opened and polled by clicks on its controls, as a user does. It
// prints one line and waits to be stopped:
//   <transactions> <cpu ms> <wall ms> <platform>
// the transactions from the window's sent count, the CPU the whole process's
// (all threads, getrusage), both between two changes of the count, so the
// span holds whole transactions.
#pragma once

namespace zelvan::bench {

// argv: the bench, "--window", "fast", "fixed" or "idle" (the port open,
// nothing polled, the span by the clock), the port, the warm-up in ms, the
// measured span in ms.
int WindowChild(int argc, char** argv);

}  // namespace zelvan::bench
