// The language of the windows: Chinese, the texts the program is written
// in, unless the command line (this run's or, remembered, an earlier
// one's) or the locale asks for English. English comes from the
// translation built into the program; Qt's own texts are English already,
// so its Chinese catalogue is loaded only for Chinese.
#pragma once

#include <QLocale>
#include <QString>
#include <functional>
#include <optional>

class QTranslator;

class UiLanguage {
 public:
  enum class Language { kChinese, kEnglish };

  // "en" or "zh", the values --lang takes; nothing for any other.
  static std::optional<Language> FromOption(const QString& value);

  // --lang's value when it is one, else the one --lang gave in an earlier
  // run (`remembered`), else the locale variables in gettext's order
  // (LANGUAGE, LC_ALL, LC_MESSAGES, LANG): the first one set decides,
  // English when it starts with "en".
  static Language Choose(const QString& option, const QString& remembered,
                         const std::function<QString(const char*)>& environment);

  // Chinese, or English as in the United States (dates month first).
  static QLocale Locale(Language language);

  // Installs the program's English texts into `program`, or Qt's Chinese
  // ones into `qt`, in the running application; false when the catalogue
  // is missing and the texts stay as written.
  static bool Install(Language language, QTranslator& program, QTranslator& qt);
};
