// Texts of a UTC instant given in milliseconds since the epoch: the ISO 8601
// form files carry, the console's UTC+8 stamp, and a name for a folder.
#pragma once

#include <cstdint>
#include <string>

#include "util/UtcClock.h"

namespace zelvan {

UtcTime UtcFromMs(int64_t utcMs);

// "2024-05-06T03:15:42.123Z".
std::string IsoUtcText(int64_t utcMs);

// "11:15:42": the traffic log's stamp without its parentheses; the hour
// alone moves to UTC+8, as everywhere in the console.
std::string ConsoleStampText(int64_t utcMs);

// "2024-05-06 11:15:42": the console's stamp with its date, both at UTC+8,
// for lists that may span midnight.
std::string ConsoleDateTimeText(int64_t utcMs);

// "20240506T031542Z": sorts by time and holds no character a FAT-formatted
// stick refuses.
std::string FolderStampText(int64_t utcMs);

}  // namespace zelvan
