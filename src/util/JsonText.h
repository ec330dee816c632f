// JSON string literals for reports written by hand.
#pragma once

#include <string>
#include <string_view>

namespace zelvan {

// `utf8` as a JSON string, quotes included; control characters escaped.
std::string JsonQuote(std::string_view utf8);

}  // namespace zelvan
