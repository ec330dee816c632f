// A snapshot of a line's metrics in Prometheus's text exposition format
// (version 0.0.4): one family after another, each with its HELP and TYPE,
// every sample labelled by line and, per unit, by address. Texts from the
// unit and the port's name reach a label only escaped.
#pragma once

#include <string>
#include <string_view>

#include "insight/metrics/MetricsSnapshot.h"

namespace zelvan {

inline constexpr const char* kMetricsContentType = "text/plain; version=0.0.4; charset=utf-8";

class MetricsText {
 public:
  static std::string Render(const MetricsSnapshot& snapshot);

  // A label's value as the format writes it, between its quotes: backslash,
  // quote and line feed escaped; other control characters and bytes that
  // are not UTF-8 become U+FFFD, so a scraper never refuses the page.
  static std::string LabelValue(std::string_view raw);
  // The shortest decimal that reads back as `value`; NaN and infinities as
  // the format spells them.
  static std::string Number(double value);
};

}  // namespace zelvan
