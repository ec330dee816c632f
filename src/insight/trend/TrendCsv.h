// The data behind a trend view as comma-separated text, for a spreadsheet.
#pragma once

#include <cstdint>
#include <string>

#include "insight/trend/TrendPoint.h"

namespace zelvan {

// "25.3", "-3.5", "-0.5": tenths with one decimal, locale-free.
std::string TenthsText(int16_t tenths);

// "2024-05-01 14:03:27.125": the console's UTC+8 time of `utcMs`.
std::string ConsoleTimeText(int64_t utcMs);

// UTF-8 with a byte-order mark (so spreadsheets read the ℃), CRLF line
// ends. A header, then one row per point inside the snapshot's range, by
// time and then by curve: time (UTC+8), UTC milliseconds, curve, unit,
// value, minimum, maximum, answers behind the point. A thinned point has
// its mean as value. The column and curve names are English in every
// window language, as the recording's are, so a script reads any export.
std::string TrendCsv(const TrendSnapshot& snapshot);

}  // namespace zelvan
