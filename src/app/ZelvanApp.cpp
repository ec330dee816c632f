#include "app/ZelvanApp.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iterator>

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
  // Before any window exists: every text is translated as it is made.
  language_ = UiLanguage::Choose(LanguageArgument(arguments()), EnvironmentValue);
  QLocale::setDefault(UiLanguage::Locale(language_));
  setFont(zelvan::TemplateFont::Song(10));  // after the language: it chooses the Latin face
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

namespace {

// Qt's own options, taken off the command line by the application object;
// before it exists they are no error.
bool IsQtOption(const QString& name) {
  static const char* const kNames[] = {"platform", "platformpluginpath", "platformtheme", "plugin",
                                       "qmljsdebugger", "qwindowgeometry", "qwindowicon", "qwindowtitle",
                                       "reverse", "session", "display", "geometry", "title", "name",
                                       "icon", "nograb", "dograb", "visual", "style", "stylesheet",
                                       "widgetcount", "sync"};
  return std::any_of(std::begin(kNames), std::end(kNames),
                     [&name](const char* qt) { return name == QLatin1String(qt); });
}

}  // namespace

bool ZelvanApp::WantsOnlyText(int argc, char** argv) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  QCommandLineParser parser;
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);  // -platform, as Qt has them
  DescribeOptions(parser);
  parser.parse(arguments);
  const QStringList unknown = parser.unknownOptionNames();
  const bool foreign = std::any_of(unknown.begin(), unknown.end(), [](const QString& n) { return !IsQtOption(n); });
  const bool badLanguage =
      parser.isSet(QStringLiteral("lang")) && !UiLanguage::FromOption(parser.value(QStringLiteral("lang")));
  return foreign || badLanguage || parser.isSet(QStringLiteral("version")) ||
         parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all"));
}

// The answers are English in any locale, as the other programs' are; the
// offscreen platform gives Qt's own options for --help-all without a display.
void ZelvanApp::AnswerOnTerminal(int& argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  app.setApplicationVersion(QString::fromLatin1(zelvan::kVersion));
  QCommandLineParser parser;
  DescribeOptions(parser);
  parser.process(app);  // help, version or an unknown option: prints and exits
  std::fputs("zelvan: --lang takes en or zh\n", stderr);
  std::exit(2);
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
