#include "app/ZelvanApp.h"

#include <QCommandLineParser>

#include "app/QtChineseTexts.h"
#include "ui/TemplateFont.h"
#include "ui/ZelvanDlg.h"

namespace {

QCommandLineOption PortOption() {
  return QCommandLineOption(QStringList{QStringLiteral("port")},
                            QStringLiteral("Preset the port box (COM1..COM9, a device name or a path)."),
                            QStringLiteral("NAME"));
}

}  // namespace

ZelvanApp::ZelvanApp(int& argc, char** argv) : QApplication(argc, argv) {
  setApplicationVersion(QStringLiteral("1.0.0.1"));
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

int ZelvanApp::Run() {
  QCommandLineParser parser;
  parser.setApplicationDescription(QStringLiteral("Test console for air-conditioning units"));
  parser.addHelpOption();
  parser.addVersionOption();
  parser.addOption(PortOption());
  parser.process(*this);  // prints help, version or the error and exits

  ZelvanDlg console;
  const QString port = parser.value(QStringLiteral("port"));
  if (!port.isEmpty()) console.SetPortName(port);
  console.exec();
  return 0;
}
