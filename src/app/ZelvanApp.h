// The application: sets the windows' font and Qt's texts and dates in
// Chinese, runs the console until it closes, and ends.
#pragma once

#include <QApplication>
#include <QString>
#include <QStringList>
#include <QTranslator>

class ZelvanApp final : public QApplication {
  Q_OBJECT

 public:
  ZelvanApp(int& argc, char** argv);

  // Shows the console modally; returns the process's exit code once it is
  // closed, by whatever means.
  int Run();

  // The port named by --port NAME (or --port=NAME); empty when not given.
  static QString PortArgument(const QStringList& arguments);

 private:
  QTranslator qtTexts_;
};
