#include "app/ZelvanApp.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include "app/QtChineseTexts.h"
#include "ui/TemplateFont.h"
#include "ui/ZelvanDlg.h"
#include "util/Version.h"

namespace {

QCommandLineOption PortOption() {
  return QCommandLineOption(QStringList{QStringLiteral("port")},
                            QStringLiteral("Preset the port box (COM1..COM9, a device name or a path)."),
                            QStringLiteral("NAME"));
}

void DescribeOptions(QCommandLineParser& parser) {
  parser.setApplicationDescription(QStringLiteral("Test console for air-conditioning units"));
  parser.addHelpOption();
  parser.addVersionOption();
  parser.addOption(PortOption());
}

}  // namespace

ZelvanApp::ZelvanApp(int& argc, char** argv) : QApplication(argc, argv) {
  setApplicationVersion(QString::fromLatin1(zelvan::kVersion));
  setFont(zelvan::TemplateFont::Song(10));
  QLocale::setDefault(QtChineseTexts::Locale());
  QtChineseTexts::Install(qtTexts_);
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

  ZelvanDlg console;
  const QString port = parser.value(QStringLiteral("port"));
  if (!port.isEmpty()) console.SetPortName(port);
  console.exec();
  return 0;
}
