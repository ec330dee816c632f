#include "ui/LogEdit.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextCursor>

#include "util/GbkText.h"

namespace zelvan {

LogEdit::LogEdit(QPlainTextEdit* edit) : edit_(edit) {
  edit_->setReadOnly(true);
  edit_->setUndoRedoEnabled(false);
  edit_->setTabChangesFocus(true);
  // A caret the operator can place, as in the original edit: the next line
  // goes where it stands.
  edit_->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
}

int LogEdit::TextLength() {
  const std::string text = edit_->toPlainText().toStdString();
  // The document holds each CR LF the log wrote as one block separator.
  const int lineEnds = edit_->document()->blockCount() - 1;
  return Cp936Length(text) + lineEnds;
}

void LogEdit::Insert(const std::string& text) {
  QTextCursor cursor = edit_->textCursor();
  cursor.insertText(QString::fromStdString(text));
  edit_->setTextCursor(cursor);
  edit_->ensureCursorVisible();
}

void LogEdit::Clear() { edit_->clear(); }

}  // namespace zelvan
