// link_tests is built from this folder's sources alone; the simulator
// helper of the end-to-end tests is compiled into it here.
#include "e2e/SimProcess.cpp"  // NOLINT(bugprone-suspicious-include)
