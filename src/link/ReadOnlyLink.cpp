#include "link/ReadOnlyLink.h"

namespace zelvan {

int ReadOnlyLink::Write(const uint8_t* /*bytes*/, int /*n*/) {
  refused_.fetch_add(1);
  return 0;
}

}  // namespace zelvan
