// Qt's own texts (the standard buttons, the file dialog, the calendar) in
// Chinese from Qt's translation catalogue, so that no window mixes English
// into the program's Chinese.
#pragma once

#include <QLocale>

class QTranslator;

class QtChineseTexts {
 public:
  // Loads the catalogue into `translator` and installs it in the running
  // application; false when the catalogue is not installed, and Qt's texts
  // stay English.
  static bool Install(QTranslator& translator);
  static QLocale Locale() { return QLocale(QLocale::Chinese, QLocale::China); }
};
