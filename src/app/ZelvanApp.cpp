#include "app/ZelvanApp.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QtGlobal>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "app/UiLanguage.h"
#include "app/UiStateDump.h"
#include "console/MetricsEndpoint.h"
#include "console/PublishingStart.h"
#include "ui/common/TemplateFont.h"
#include "ui/console/ZelvanDlg.h"
#include "util/ListenAddress.h"
#include "util/Version.h"

namespace {

QCommandLineOption PortOption() {
  return QCommandLineOption(QStringList{QStringLiteral("port")},
                            QStringLiteral("Preset the port box (COM1..COM9, a device name or a path)."),
                            QStringLiteral("NAME"));
}

QCommandLineOption LanguageOption() {
  return QCommandLineOption(QStringList{QStringLiteral("lang")},
                            QStringLiteral("The windows' language: en or zh, remembered for later runs "
                                           "(default: the one last given, else from the locale, else zh)."),
                            QStringLiteral("LANG"));
}

// The publishing options of the command line's table, worded as Qt's help words its own.
void AddPublishingOptions(QCommandLineParser& parser) {
  for (const zelvan::MqttOptionRow& entry : zelvan::MqttOptions::Table()) {
    QString help = QString::fromUtf8(entry.help);
    help[0] = help[0].toUpper();
    help += QLatin1Char('.');
    const QStringList names{QString::fromLatin1(entry.name + 2)};
    parser.addOption(entry.value == nullptr
                         ? QCommandLineOption(names, help)
                         : QCommandLineOption(names, help, QString::fromLatin1(entry.value)));
  }
}

QCommandLineOption MetricsOption() {
  return QCommandLineOption(QStringList{QStringLiteral("metrics")},
                            QStringLiteral("Serve the line's figures for Prometheus at "
                                           "http://ADDRESS:PORT/metrics (ADDRESS 127.0.0.1 unless "
                                           "given; PORT 0 for a free one, told on stderr)."),
                            QStringLiteral("[ADDRESS:]PORT"));
}

void DescribeOptions(QCommandLineParser& parser) {
  parser.setApplicationDescription(QStringLiteral("Test console for air-conditioning units"));
  parser.addHelpOption();
  parser.addVersionOption();
  parser.addOption(PortOption());
  parser.addOption(LanguageOption());
  AddPublishingOptions(parser);
  parser.addOption(MetricsOption());
}

zelvan::MqttOptions ReadPublishing(const QCommandLineParser& parser, std::string& error) {
  zelvan::MqttOptions options;
  for (const zelvan::MqttOptionRow& entry : zelvan::MqttOptions::Table()) {
    const QString name = QString::fromLatin1(entry.name + 2);
    if (!parser.isSet(name)) continue;
    // Without --mqtt, --name is X11's instance name alone.
    if (name == QLatin1String("name") && !parser.isSet(QStringLiteral("mqtt"))) continue;
    const std::string value = entry.value == nullptr ? std::string() : parser.value(name).toStdString();
    if (!options.Take(entry.name, value, error)) return options;
  }
  options.Check(error);
  return options;
}

// What is wrong with an option's value, for stderr; empty when nothing is.
std::string ArgumentProblem(const QCommandLineParser& parser) {
  if (parser.isSet(QStringLiteral("lang")) && !UiLanguage::FromOption(parser.value(QStringLiteral("lang"))))
    return "--lang takes en or zh";
  std::string error;
  ReadPublishing(parser, error);
  zelvan::ListenAddress at;
  if (error.empty() && parser.isSet(QStringLiteral("metrics")) &&
      !zelvan::ListenAddress::Parse(parser.value(QStringLiteral("metrics")).toStdString(), at, error))
    error = "--metrics needs [ADDRESS:]PORT; " + error;
  return error;
}

// --metrics: the console's line served for Prometheus for the whole run.
bool StartMetrics(const QCommandLineParser& parser, zelvan::MetricsEndpoint& metrics) {
  zelvan::ListenAddress at;
  std::string error;
  zelvan::ListenAddress::Parse(parser.value(QStringLiteral("metrics")).toStdString(), at, error);
  if (!metrics.Start(at, error)) {
    std::fprintf(stderr, "zelvan: cannot serve metrics at %s: %s\n", at.Text().c_str(), error.c_str());
    return false;
  }
  at.port = metrics.Port();
  std::fprintf(stderr, "zelvan: serving metrics at http://%s%s\n", at.Text().c_str(), zelvan::kMetricsPath);
  return true;
}

// The console's records go to the broker for the whole run. With
// --mqtt-required the window opens only once the broker has answered;
// otherwise the console's status line tells how it stands, and stderr a
// first failure. Before the window shows there is no stop to watch: a
// signal ends the program as it comes.
bool StartPublishing(ZelvanDlg& console, const zelvan::MqttOptions& options) {
  using namespace zelvan;
  PublishingStart::Told told;
  if (!options.required) {
    told = [once = std::make_shared<std::atomic<bool>>()](const MqttStatus& status, const MqttTarget& target) {
      if (MqttFailed(status.state) && !status.everConnected && !once->exchange(true))
        std::fprintf(stderr, "zelvan: cannot publish yet: %s; the broker is tried again with backoff\n",
                     MqttProblemText(status, target).c_str());
    };
  }
  PublishingStartResult start =
      PublishingStart::Start(options, console.PortName().toLocal8Bit().toStdString(), {}, std::move(told));
  switch (start.end) {
    case PublishingStartEnd::kStarted: break;
    case PublishingStartEnd::kRefused: std::fprintf(stderr, "zelvan: %s\n", start.error.c_str()); return false;
    case PublishingStartEnd::kStopped:  // no stop is watched here
    case PublishingStartEnd::kBrokerNeeded:
      std::fprintf(stderr, "zelvan: the program needs the broker (--mqtt-required), but %s\n",
                   MqttProblemText(start.first, start.target).c_str());
      return false;
  }
  console.Publish(std::move(start.publisher), QString::fromStdString(start.where));
  return true;
}

// Handed to UiLanguage::Choose as its way to look up variables; an unset one comes back as a null
// QString.
QString EnvironmentValue(const char* name) { return qEnvironmentVariable(name); }

}  // namespace

ZelvanApp::ZelvanApp(int& argc, char** argv) : QApplication(argc, argv) {
  setApplicationVersion(QString::fromLatin1(zelvan::kVersion));
  loaded_ = store_.Load();
  ReportTrouble();
  // Before any window exists: every text is translated as it is made.
  languageOption_ = LanguageArgument(arguments());
  language_ = UiLanguage::Choose(languageOption_, loaded_.state.language, EnvironmentValue);
  QLocale::setDefault(UiLanguage::Locale(language_));
  setFont(zelvan::TemplateFont::Song(10));  // after the language: it chooses the Latin face
  UiLanguage::Install(language_, programTexts_, qtTexts_);
}

// A settings file that cannot be used is no reason not to start: a note,
// and the defaults.
void ZelvanApp::ReportTrouble() const {
  const QByteArray path = QFile::encodeName(store_.Path());
  switch (loaded_.trouble) {
    case SettingsStore::Trouble::kNone: break;
    case SettingsStore::Trouble::kUnreadable:
      std::fprintf(stderr, "zelvan: cannot read the settings in %s; starting without them, and not saving them\n",
                   path.constData());
      break;
    case SettingsStore::Trouble::kNotSettings:
      std::fprintf(stderr, "zelvan: %s is not a settings file; starting without it, and replacing it at exit\n",
                   path.constData());
      break;
  }
  for (const QString& key : loaded_.ignoredKeys)
    std::fprintf(stderr, "zelvan: ignoring %s in %s: not a value it can take\n", qPrintable(key), path.constData());
}

// The language is remembered only as --lang gave it: without, the next run
// follows the locale as before, or what an earlier --lang said.
void ZelvanApp::SaveSettings(const ZelvanDlg& console) const {
  if (loaded_.trouble == SettingsStore::Trouble::kUnreadable) return;  // not ours to overwrite unseen
  RememberedState state = console.Remembered();
  if (UiLanguage::FromOption(languageOption_)) state.language = languageOption_;
  if (!store_.Save(state))
    std::fprintf(stderr, "zelvan: cannot save the settings to %s\n", QFile::encodeName(store_.Path()).constData());
}

QString ZelvanApp::LanguageArgument(const QStringList& arguments) {
  QCommandLineParser parser;
  parser.addOption(LanguageOption());
  parser.parse(arguments);  // other options are no matter here
  return parser.value(QStringLiteral("lang"));
}

zelvan::MqttOptions ZelvanApp::PublishingArguments(int argc, char** argv, std::string& error) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  QCommandLineParser parser;
  AddPublishingOptions(parser);
  parser.parse(arguments);  // other options are no matter here
  return ReadPublishing(parser, error);
}

QString ZelvanApp::PortArgument(const QStringList& arguments) {
  QCommandLineParser parser;
  parser.addOption(PortOption());
  if (!parser.parse(arguments)) return {};
  return parser.value(QStringLiteral("port"));
}

namespace {

// The window options every Qt program takes (-platform NAME, -reverse...),
// which the application object takes off the command line. Known to the
// text answers' parser, hidden from --help, so they are no error there
// although no window system is started. -name is X11's instance name and,
// with --mqtt, the line's name in the topics: it is among the program's own.
struct QtWindowOption {
  const char* name;
  bool takesValue;
};
constexpr QtWindowOption kQtWindowOptions[] = {
    {"platform", true}, {"platformpluginpath", true}, {"platformtheme", true}, {"plugin", true},
    {"qwindowgeometry", true}, {"qwindowicon", true}, {"qwindowtitle", true}, {"reverse", false},
    {"session", true}, {"display", true}, {"geometry", true}, {"title", true},
    {"icon", true}, {"nograb", false}, {"dograb", false}, {"visual", true}, {"style", true},
    {"stylesheet", true}, {"widgetcount", false}, {"sync", false}};

void DescribeTextOptions(QCommandLineParser& parser) {
  parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);  // -platform, as Qt has them
  DescribeOptions(parser);
  for (const QtWindowOption& qt : kQtWindowOptions) {
    QCommandLineOption option(QString::fromLatin1(qt.name));
    if (qt.takesValue) option.setValueName(QStringLiteral("VALUE"));
    option.setFlags(QCommandLineOption::HiddenFromHelp);
    parser.addOption(option);
  }
}

QStringList Arguments(int argc, char** argv) {
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  return arguments;
}

// Qt's own window options are listed only by a windowed application object;
// made on the offscreen platform it needs no display, and what it notes on
// its way up (a missing runtime folder, say) is no part of the answer.
[[noreturn]] void AnswerHelpAll(int& argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
  QApplication app(argc, argv);
  QCommandLineParser parser;
  DescribeOptions(parser);
  parser.process(app);
  std::exit(0);  // not reached: --help-all prints and exits
}

}  // namespace

bool ZelvanApp::WantsOnlyText(int argc, char** argv) {
  QCommandLineParser parser;
  DescribeTextOptions(parser);
  const bool wellFormed = parser.parse(Arguments(argc, argv));  // no unknown option, no value missing
  return !wellFormed || !ArgumentProblem(parser).empty() || parser.isSet(QStringLiteral("version")) ||
         parser.isSet(QStringLiteral("help")) || parser.isSet(QStringLiteral("help-all"));
}

// The answers are English in any locale, as the other programs' are. A core
// application object, not a windowed one: no platform plugin is loaded, so
// nothing about displays or runtime folders is said before the answer.
void ZelvanApp::AnswerOnTerminal(int& argc, char** argv) {
  QCommandLineParser parser;
  DescribeTextOptions(parser);
  if (parser.parse(Arguments(argc, argv)) && parser.isSet(QStringLiteral("help-all"))) AnswerHelpAll(argc, argv);
  QCoreApplication app(argc, argv);
  app.setApplicationVersion(QString::fromLatin1(zelvan::kVersion));
  parser.process(app);  // help, version or an unknown option: prints and exits
  std::fprintf(stderr, "zelvan: %s\n", ArgumentProblem(parser).c_str());
  std::exit(2);
}

int ZelvanApp::Run(const zelvan::MqttOptions& publishing) {
  QCommandLineParser parser;
  DescribeOptions(parser);
  parser.process(*this);  // prints help, version or the error and exits
  if (const std::string problem = ArgumentProblem(parser); !problem.empty()) {
    std::fprintf(stderr, "zelvan: %s\n", problem.c_str());
    return 2;
  }

  ZelvanDlg console;
  console.Restore(loaded_.state);
  const QString port = parser.value(QStringLiteral("port"));
  if (!port.isEmpty()) console.SetPortName(port);
  if (publishing.Enabled() && !StartPublishing(console, publishing)) return 2;
  // Leaves the core's stream before the console goes.
  zelvan::MetricsEndpoint metrics(console.Console(), console.PortName().toLocal8Bit().toStdString());
  if (parser.isSet(QStringLiteral("metrics")) && !StartMetrics(parser, metrics)) return 2;
  // An ordinary window under the application's loop: a modal console would
  // block every window not hanging from it, the sub-windows among them.
  // The program ends when the console closes, whatever else is open.
  setQuitOnLastWindowClosed(false);
  connect(&console, &QDialog::finished, this, [this] { exit(0); });
  const QString dump = EnvironmentValue("ZELVAN_UI_DUMP");
  if (!dump.isEmpty()) new UiStateDump(dump, &console);
  console.show();
  const int code = exec();
  SaveSettings(console);
  return code;
}
