#include "app/ZelvanApp.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <cstdio>

#include "app/UiLanguage.h"
#include "app/UiStateDump.h"
#include "ui/TemplateFont.h"
#include "ui/ZelvanDlg.h"
#include "util/Version.h"

namespace {

QCommandLineOption PortOption() {
  return QCommandLineOption(QStringList{QStringLiteral("port")},
                            QStringLiteral("Preset the port box (COM1..COM9, a device name or a path)."),
                            QStringLiteral("NAME"));
}

QCommandLineOption LanguageOption() {
  return QCommandLineOption(QStringList{QStringLiteral("lang")},
                            QStringLiteral("The windows' language: en or zh (default: from the locale, else zh)."),
                            QStringLiteral("LANG"));
}

void DescribeOptions(QCommandLineParser& parser) {
  parser.setApplicationDescription(QStringLiteral("Test console for air-conditioning units"));
  parser.addHelpOption();
  parser.addVersionOption();
  parser.addOption(PortOption());
  parser.addOption(LanguageOption());
}

QString EnvironmentValue(const char* name) { return qEnvironmentVariable(name); }

}  // namespace

ZelvanApp::ZelvanApp(int& argc, char** argv) : QApplication(argc, argv) {
  setApplicationVersion(QString::fromLatin1(zelvan::kVersion));
  setFont(zelvan::TemplateFont::Song(10));
  // Before any window exists: every text is translated as it is made.
  language_ = UiLanguage::Choose(LanguageArgument(arguments()), EnvironmentValue);
  QLocale::setDefault(UiLanguage::Locale(language_));
  UiLanguage::Install(language_, programTexts_, qtTexts_);
}

QString ZelvanApp::LanguageArgument(const QStringList& arguments) {
  QCommandLineParser parser;
  parser.addOption(LanguageOption());
  parser.parse(arguments);  // other options are no matter here
  return parser.value(QStringLiteral("lang"));
}

QString ZelvanApp::PortArgument(const QStringList& arguments) {
  QCommandLineParser parser;
  parser.addOption(PortOption());
  if (!parser.parse(arguments)) return {};
  return parser.value(QStringLiteral("port"));
}

bool ZelvanApp::WantsOnlyText(int argc, char** argv) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  QCommandLineParser parser;
  DescribeOptions(parser);
  parser.parse(arguments);  // Qt's own options (-platform ...) are unknown here: no matter
  return parser.isSet(QStringLiteral("version")) || parser.isSet(QStringLiteral("help"));
}

void ZelvanApp::AnswerOnTerminal(int& argc, char** argv) {
  QCoreApplication app(argc, argv);
  app.setApplicationVersion(QString::fromLatin1(zelvan::kVersion));
  QCommandLineParser parser;
  DescribeOptions(parser);
  parser.parse(app.arguments());
  // Both exit; the version first, as QCommandLineParser::process has it.
  if (parser.isSet(QStringLiteral("version"))) parser.showVersion();
  parser.showHelp(0);
}

int ZelvanApp::Run() {
  QCommandLineParser parser;
  DescribeOptions(parser);
  parser.process(*this);  // prints help, version or the error and exits
  if (parser.isSet(QStringLiteral("lang")) && !UiLanguage::FromOption(parser.value(QStringLiteral("lang")))) {
    std::fputs("zelvan: --lang takes en or zh\n", stderr);
    return 2;
  }

  ZelvanDlg console;
  const QString port = parser.value(QStringLiteral("port"));
  if (!port.isEmpty()) console.SetPortName(port);
  // An ordinary window under the application's loop: a modal console would
  // block every window not hanging from it, the sub-windows among them.
  // The program ends when the console closes, whatever else is open.
  setQuitOnLastWindowClosed(false);
  connect(&console, &QDialog::finished, this, [this] { exit(0); });
  const QString dump = EnvironmentValue("ZELVAN_UI_DUMP");
  if (!dump.isEmpty()) new UiStateDump(dump, &console);
  console.show();
  return exec();
}
