// What opening a port did, as the console reports it to the window and the
// command line: the cause, one meaning each, and the system's own words.
// The views take it from here and never from a link.
#pragma once

#include "link/OpenError.h"

namespace zelvan {

using PortOpenResult = OpenResult;

}  // namespace zelvan
