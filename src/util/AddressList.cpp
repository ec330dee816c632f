#include "util/AddressList.h"

#include <algorithm>

#include "util/NumberText.h"

namespace zelvan {

bool ParseAddressList(std::string_view text, std::vector<uint8_t>& out, std::string& why) {
  out.clear();
  size_t start = 0;
  while (true) {
    const size_t comma = text.find(',', start);
    const std::string item(text.substr(start, comma == std::string_view::npos ? comma : comma - start));
    int64_t n = 0;
    if (item.empty()) {
      why = "an empty item";
      return false;
    }
    if (NumberText::ReadWhole(item, 0, 255, n) != NumberRead::kOk) {
      why = "'" + item + "' is not an address 0-255";
      return false;
    }
    const auto adr = static_cast<uint8_t>(n);
    if (std::find(out.begin(), out.end(), adr) != out.end()) {
      why = "address " + item + " twice";
      return false;
    }
    out.push_back(adr);
    if (comma == std::string_view::npos) return true;
    start = comma + 1;
  }
}

}  // namespace zelvan
