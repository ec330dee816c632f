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

  // True when the command line asks for --help or --version: then
  // AnswerOnTerminal runs instead of the console, so no display is needed.
  static bool WantsOnlyText(int argc, char** argv);

  // Prints the version or the help and exits 0, with only a core
  // application, which touches no window system.
  [[noreturn]] static void AnswerOnTerminal(int& argc, char** argv);

 private:
  QTranslator qtTexts_;
};
