// One traffic-log edit, as the log writes it.
#pragma once

#include <string>

namespace zelvan {

class LogView {
 public:
  virtual ~LogView() = default;
  // Length in GBK bytes: a non-ASCII character counts 2.
  virtual int TextLength() = 0;
  // Inserts UTF-8 text at the insertion point, replacing any selection.
  virtual void Insert(const std::string& text) = 0;
  virtual void Clear() = 0;
};

}  // namespace zelvan
