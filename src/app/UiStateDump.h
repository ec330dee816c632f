// What the windows show, written to a file a few times a second, for a test
// that drives the built program from outside with real X input and must
// see what its clicks and keys did: every visible window (class, title,
// frame, active) and every named control in it (class, name, place on the
// screen, enabled, checked, text, focus; a list box's items too). Only
// when ZELVAN_UI_DUMP names the file; the program never reads it.
#pragma once

#include <QObject>
#include <QString>
#include <QTimer>

class QWidget;

class UiStateDump final : public QObject {
  Q_OBJECT

 public:
  UiStateDump(QString path, QObject* parent);

  // The text as written: one line per window, one per control.
  static QString Describe();

 private:
  static QString DescribeWindow(QWidget& window);
  void Write();

  QString path_;
  QTimer timer_;
};
