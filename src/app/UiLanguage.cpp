/*
 * Decides between Chinese and English and installs the one catalogue that choice needs. Choose
 * only returns a Language and changes nothing; Locale and Install each take it separately, so both
 * must be given the same one.
 */
#include "app/UiLanguage.h"

#include <QCoreApplication>
#include <QTranslator>

#include "app/QtChineseTexts.h"

// The English catalogue is a resource of a static library: the linker keeps
// it only when something names its initialiser. Outside any namespace, as
// the macro requires.
static void InitTranslationResources() { Q_INIT_RESOURCE(zelvan_i18n); }

std::optional<UiLanguage::Language> UiLanguage::FromOption(const QString& value) {
  if (value == QLatin1String("en")) return Language::kEnglish;
  if (value == QLatin1String("zh")) return Language::kChinese;
  return std::nullopt;
}

UiLanguage::Language UiLanguage::Choose(const QString& option, const QString& remembered,
                                        const std::function<QString(const char*)>& environment) {
  if (const auto chosen = FromOption(option)) return *chosen;
  if (const auto chosen = FromOption(remembered)) return *chosen;
  for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
    const QString value = environment(name);
    if (value.isEmpty()) continue;
    // The first variable that is not empty ends the search, whatever it names: LANGUAGE=de with
    // LANG=en_US.UTF-8 gives Chinese.
    return value.startsWith(QLatin1String("en")) ? Language::kEnglish : Language::kChinese;
  }
  return Language::kChinese;
}

QLocale UiLanguage::Locale(Language language) {
  return language == Language::kEnglish ? QLocale(QLocale::English, QLocale::UnitedStates)
                                        : QtChineseTexts::Locale();
}

// Only one of the two translators is used per call. The application does not take ownership, so
// that one must live as long as its texts are wanted.
bool UiLanguage::Install(Language language, QTranslator& program, QTranslator& qt) {
  if (language == Language::kChinese) return QtChineseTexts::Install(qt);
  InitTranslationResources();
  // When load fails, && skips the installation.
  return program.load(QStringLiteral(":/zelvan/i18n/zelvan_en.qm")) &&
         QCoreApplication::installTranslator(&program);
}
