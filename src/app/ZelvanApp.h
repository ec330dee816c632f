// The application: sets the windows' font and their language (Chinese, or
// English when asked; Qt's texts and dates follow), runs the console until
// it closes, and ends. What the user left in one run is there in the next
// (SettingsStore, in the user's configuration folder).
#pragma once

#include <QApplication>
#include <QString>
#include <QStringList>
#include <QTranslator>

#include "app/SettingsStore.h"
#include "app/UiLanguage.h"
#include "insight/mqtt/MqttOptions.h"

class ZelvanDlg;

class ZelvanApp final : public QApplication {
  Q_OBJECT

 public:
  ZelvanApp(int& argc, char** argv);

  // Shows the console and runs the program until it closes; returns the process's exit code once it is
  // closed, by whatever means. With `publishing` enabled the console's records go to its broker.
  int Run(const zelvan::MqttOptions& publishing = {});

  // The port named by --port NAME (or --port=NAME); empty when not given.
  static QString PortArgument(const QStringList& arguments);

  // The value of --lang LANG (or --lang=LANG); empty when not given.
  static QString LanguageArgument(const QStringList& arguments);

  // --mqtt URL and its companions, read from the whole command line before
  // the application object takes Qt's own options from it (on X11 Qt takes
  // --name). `error` says what is wrong when one is refused.
  static zelvan::MqttOptions PublishingArguments(int argc, char** argv, std::string& error);

  UiLanguage::Language Language() const { return language_; }

  // True when the command line asks for help or the version, names an
  // option or a language the program does not know, or lacks an option's
  // value: then AnswerOnTerminal runs instead of the console, so no display
  // is needed.
  static bool WantsOnlyText(int argc, char** argv);

  // Prints the help, the version or what is wrong with the command line
  // and exits: 0 for help and version, 1 for an unknown option or a missing
  // value, 2 for an unknown language or a refused publishing option. Needs
  // no display and prints nothing but the answer.
  [[noreturn]] static void AnswerOnTerminal(int& argc, char** argv);

 private:
  void ReportTrouble() const;
  void SaveSettings(const ZelvanDlg& console) const;

  SettingsStore store_{SettingsStore::DefaultPath()};
  SettingsStore::Loaded loaded_;
  QString languageOption_;  // --lang's value
  UiLanguage::Language language_ = UiLanguage::Language::kChinese;
  QTranslator programTexts_;
  QTranslator qtTexts_;
};
