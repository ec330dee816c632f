// A list of unit addresses as people type it on a command line: decimal
// 0-255, comma-separated, each once ("1,2,7"). One reader for the console's
// command line and the simulator, so both take and refuse the same lists.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zelvan {

// False with `why` naming the offending item, so a long list is easy to fix.
bool ParseAddressList(std::string_view text, std::vector<uint8_t>& out, std::string& why);

}  // namespace zelvan
