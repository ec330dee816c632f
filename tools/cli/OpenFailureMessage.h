// Why the port did not open, as the command line says it on stderr: what
// it means for the user first, then the system's own words.
#pragma once

#include <string>

#include "console/PortOpenResult.h"

namespace zelvan::cli {

// "zelvan-cli: cannot open the port: <what it means> (<reason>)".
std::string OpenFailureMessage(const PortOpenResult& result);

}  // namespace zelvan::cli
