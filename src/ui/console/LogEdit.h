// A traffic-log edit: read-only to the operator, written by the log at the
// insertion point. Lengths count as the device's code page does (non-ASCII
// 2) and every line end as the two characters CR LF the log writes, so a
// log is emptied at the same point as on the original console.
// User-interface thread only; LogBatch carries what other threads write.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <QString>

#include "console/LogView.h"

class QPlainTextEdit;
class QWidget;

namespace zelvan {

class LogEdit final : public LogView {
 public:
  // Makes the edit read-only, without undo, and keeps a pointer to it
  // (the edit belongs to its window).
  explicit LogEdit(QPlainTextEdit* edit);

  // Texts shown in another form wherever they occur in what is inserted:
  // the parser's notes in the window's language. The formatter writes them
  // as the CLI prints them.
  void ShowAs(std::vector<std::pair<std::string, QString>> forms) { forms_ = std::move(forms); }

  int TextLength() override;
  void Insert(const std::string& text) override;
  void Clear() override;

  // What inserting `text` adds to TextLength(), counted without an edit
  // (any thread): the edit's own conversions of line ends and separators.
  static int LengthOf(const std::string& text);

  QPlainTextEdit* Edit() const { return edit_; }

 private:
  QPlainTextEdit* edit_;
  std::vector<std::pair<std::string, QString>> forms_;
};

}  // namespace zelvan
