#include "ui/console/LogEdit.h"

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
  QString shown = QString::fromStdString(text);
  for (const auto& [written, form] : forms_) {
    if (text.find(written) != std::string::npos) shown.replace(QString::fromStdString(written), form);
  }
  QTextCursor cursor = edit_->textCursor();
  cursor.insertText(shown);
  edit_->setTextCursor(cursor);
  edit_->ensureCursorVisible();
}

void LogEdit::Clear() { edit_->clear(); }

namespace {

// Inserted text opens a new block at CR LF, CR, LF and the paragraph and
// frame separators; the plain text shows each block end as one LF, and a
// line separator as LF, a no-break space as a space.
int LengthOfUnicode(const QString& text) {
  QString plain;
  plain.reserve(text.size());
  int blockEnds = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') continue;  // counted at its LF
    if (c == u'\n' || c == u'\r' || c == QChar::ParagraphSeparator || c == 0xFDD0 || c == 0xFDD1) {
      ++blockEnds;
      plain += u'\n';
    } else if (c == QChar::LineSeparator) {
      plain += u'\n';
    } else if (c == QChar::Nbsp) {
      plain += u' ';
    } else {
      plain += text[i];
    }
  }
  return zelvan::Cp936Length(plain.toStdString()) + blockEnds;
}

}  // namespace

// ASCII, all of the traffic log's hex lines, is counted without Qt.
int LogEdit::LengthOf(const std::string& text) {
  int length = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x80) return LengthOfUnicode(QString::fromStdString(text));
    if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    length += (c == '\r' || c == '\n') ? 2 : 1;
  }
  return length;
}

void LogEdit::Join(std::vector<std::string>& pieces, const std::string& text) {
  if (text.empty()) return;
  const bool splitsLineEnd = !pieces.empty() && pieces.back().back() == '\r' && text.front() == '\n';
  if (pieces.empty() || splitsLineEnd) {
    pieces.push_back(text);
  } else {
    pieces.back() += text;
  }
}

// The log's rule applied to a count of what the edit would hold; what an
// emptying removes is never inserted. A selection is replaced by the first
// insertion, so that entry goes in alone and the count is read after it.
void LogEdit::Show(const LogTail& tail, uint64_t& mark) {
  auto entry = tail.entries.begin();
  if (mark < tail.first) Clear();
  if (entry != tail.entries.end() && edit_->textCursor().hasSelection()) Apply(*entry++);
  int length = TextLength();
  bool clearFirst = false;
  std::vector<std::string> pieces;
  for (; entry != tail.entries.end(); ++entry) {
    std::string text = entry->text;
    if (entry->kind == LogEntry::Kind::kOwnLine && length != 0) text = "\r\n" + text;
    const bool checked = entry->kind == LogEntry::Kind::kLine || entry->kind == LogEntry::Kind::kOwnLine;
    if (entry->kind != LogEntry::Kind::kClear) {
      length += LengthOf(text);
      Join(pieces, text);
    }
    if (entry->kind == LogEntry::Kind::kClear || (checked && length >= kLogLimit)) {
      length = 0;
      clearFirst = true;
      pieces.clear();
    }
  }
  mark = tail.next;
  if (clearFirst) Clear();
  for (const std::string& piece : pieces) Insert(piece);
}

}  // namespace zelvan
