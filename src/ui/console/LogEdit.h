// A traffic-log edit: read-only to the operator, written by the log at the
// insertion point. Lengths count as the device's code page does (non-ASCII
// 2) and every line end as the two characters CR LF the log writes, so a
// log is emptied at the same point as on the original console.
// User-interface thread only: it shows a log's tail from the console's
// snapshot on the window's frame tick.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include <QString>

#include "console/ConsoleSnapshot.h"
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

  // Shows the entries of `tail` from `mark` on, and moves `mark` past them:
  // the edit then holds what writing each entry here would have shown.
  // They go in as few insertions as that allows. Behind the tail's first
  // entry, the edit is emptied and starts from the tail's restart.
  void Show(const LogTail& tail, uint64_t& mark);

  QPlainTextEdit* Edit() const { return edit_; }

 private:
  // Inserted one after the other; kept apart only where joining them
  // would make one line end of two (a CR, then an LF).
  static void Join(std::vector<std::string>& pieces, const std::string& text);

  QPlainTextEdit* edit_;
  std::vector<std::pair<std::string, QString>> forms_;
};

}  // namespace zelvan
