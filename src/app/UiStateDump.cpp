/*
 * Writes a text picture of the visible windows to a file on a repeating timer. Each tick, Write
 * asks Describe for the text, which goes through the top-level windows and has DescribeWindow add
 * the lines of each. Nothing is carried over between ticks, and the timer needs a running event
 * loop.
 */
#include "app/UiStateDump.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QSaveFile>
#include <QWidget>

#include "ui/trend/TrendDlg.h"

namespace {

constexpr int kIntervalMs = 100;

// One line, whatever the text holds.
QString OneLine(QString text) { return text.replace(QLatin1Char('\n'), QLatin1Char(' ')); }

QString Rect(const QPoint& topLeft, const QSize& size) {
  return QStringLiteral("%1 %2 %3 %4").arg(topLeft.x()).arg(topLeft.y()).arg(size.width()).arg(size.height());
}

// Other kinds of control give empty text, so their line ends after the focus field.
QString ControlText(const QWidget& control) {
  if (const auto* button = qobject_cast<const QAbstractButton*>(&control)) return button->text();
  if (const auto* edit = qobject_cast<const QLineEdit*>(&control)) return edit->text();
  if (const auto* box = qobject_cast<const QComboBox*>(&control)) return box->currentText();
  return {};
}

}  // namespace

// The first file appears one interval after construction, not at once.
UiStateDump::UiStateDump(QString path, QObject* parent) : QObject(parent), path_(std::move(path)) {
  timer_.setInterval(kIntervalMs);
  connect(&timer_, &QTimer::timeout, this, &UiStateDump::Write);
  timer_.start();
}

QString UiStateDump::Describe() {
  QString text;
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (window->isVisible()) text += DescribeWindow(*window);
  }
  return text;
}

// Lines of space-separated fields; the free text comes last.
QString UiStateDump::DescribeWindow(QWidget& window) {
  const QString kind = QString::fromLatin1(window.metaObject()->className());
  // The title is filled in last: put in earlier, a "%3" inside it would be replaced by the next
  // arg. The control lines below keep the same order for their text.
  QString text = QStringLiteral("window %1 %2 active=%3 %4\n")
                     .arg(kind, Rect(window.frameGeometry().topLeft(), window.frameGeometry().size()))
                     .arg(window.isActiveWindow() ? 1 : 0)
                     .arg(OneLine(window.windowTitle()));
  // Where the program has its inside, which a window manager's move may
  // not have reached yet: a test corrects the controls' places by it.
  const QPoint inside = window.mapToGlobal(QPoint(0, 0));
  text += QStringLiteral("inside %1 %2 %3\n").arg(kind).arg(inside.x()).arg(inside.y());
  if (const auto* trend = qobject_cast<const TrendDlg*>(&window)) {
    // The width of the view in milliseconds: 600000 for ten minutes.
    text += QStringLiteral("span %1 %2\n").arg(kind).arg(trend->ViewToMs() - trend->ViewFromMs());
  }
  for (QWidget* control : window.findChildren<QWidget*>()) {
    // findChildren goes down through all levels and also finds dialogs that have this window as
    // parent. Those and their controls have another window(), and Describe lists them under their
    // own window when visible.
    if (control->objectName().isEmpty() || !control->isVisibleTo(&window) || control->window() != &window) continue;
    // Null for a control that is no button, which is then written as checked=0.
    const auto* button = qobject_cast<const QAbstractButton*>(control);
    text += QStringLiteral("control %1 %2 %3 %4 enabled=%5 checked=%6 focus=%7 %8\n")
                .arg(kind, control->objectName(), QString::fromLatin1(control->metaObject()->className()),
                     Rect(control->mapToGlobal(QPoint(0, 0)), control->size()))
                .arg(control->isEnabled() ? 1 : 0)
                .arg(button != nullptr && button->isChecked() ? 1 : 0)
                .arg(control->hasFocus() ? 1 : 0)
                .arg(OneLine(ControlText(*control)));
    if (const auto* box = qobject_cast<const QComboBox*>(control)) {
      QStringList items;
      for (int i = 0; i < box->count(); ++i) items << OneLine(box->itemText(i));
      text += QStringLiteral("items %1 %2 %3\n").arg(kind, control->objectName(), items.join(QLatin1Char('|')));
    }
  }
  return text;
}

void UiStateDump::Write() {
  QSaveFile file(path_);  // whole or not at all: the test reads it any time
  // A failed tick is dropped; the next one tries again with fresh text.
  if (!file.open(QIODevice::WriteOnly)) return;
  file.write(Describe().toUtf8());
  // Puts the new text in place of the old file; without it the destructor would throw the text
  // away.
  file.commit();
}
