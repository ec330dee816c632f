// One traffic-log edit of the console, kept as a length only: every text
// inserted goes straight to the output, one line per line of the edit.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "console/LogView.h"

namespace zelvan::cli {

class CliLogView final : public LogView {
 public:
  using PrintLine = std::function<void(std::string_view line)>;
  explicit CliLogView(PrintLine print) : print_(std::move(print)) {}

  int TextLength() override { return length_; }
  // Prints each non-empty piece between line ends on a line of its own, so
  // a note inserted after its Rx line appears on the next line.
  void Insert(const std::string& text) override;
  void Clear() override { length_ = 0; }

 private:
  PrintLine print_;
  int length_ = 0;  // in GBK bytes, as the edit would count its text
};

}  // namespace zelvan::cli
