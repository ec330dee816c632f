/*
 * Loads Qt's catalogue from Qt's own translations directory, then installs it; the application
 * keeps only a pointer, so the translator must outlive its use.
 */
#include "app/QtChineseTexts.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

bool QtChineseTexts::Install(QTranslator& translator) {
  const QString directory = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  if (!translator.load(Locale(), QStringLiteral("qtbase"), QStringLiteral("_"), directory)) return false;
  return QCoreApplication::installTranslator(&translator);
}
