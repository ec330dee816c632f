// A file read whole by a program that must not hang or swell on it: a
// regular file of bounded size, opened without blocking (a FIFO would hold
// the open for ever, a device such as /dev/zero never ends).
#pragma once

#include <cstddef>
#include <string>

namespace zelvan {

// The file at `path` into `text`; false with the reason in `why`, a clause
// naming what the file was to be ("plan", "profile"): "is a directory, not
// a plan file", "is larger than 4 MiB, the most a plan may be".
bool ReadBoundedFile(const std::string& path, size_t maxBytes, const std::string& what,
                     std::string& text, std::string& why);

}  // namespace zelvan
