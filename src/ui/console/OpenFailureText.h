// Why a port did not open, in words for the operator, shown beneath
// "Can't open connection": on Linux the reason is what tells the user
// what to do (plug the adapter in, close the other program, join dialout).
#pragma once

#include <string>

#include <QString>

#include "console/PortOpenResult.h"

namespace zelvan {

class OpenFailureText {
 public:
  // `osReason` is the system's own wording (error text and path), appended
  // on a line of its own when not empty.
  static QString Describe(OpenError error, const std::string& osReason);
};

}  // namespace zelvan
