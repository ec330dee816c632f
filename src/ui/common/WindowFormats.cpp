/*
 * Chooses between two sets of date and time forms by asking the default locale for its language on
 * each call, so nothing is cached. Clock puts the unit's integers straight into text without
 * building a QDateTime, so an impossible date still shows as it was sent.
 */
#include "ui/common/WindowFormats.h"

#include "util/NumberFormat.h"

bool WindowFormats::English() { return QLocale().language() == QLocale::English; }

QString WindowFormats::DateFormat(const QLocale& locale) {
  return English() ? QStringLiteral("yyyy-MM-dd") : locale.dateFormat(QLocale::ShortFormat);
}

QString WindowFormats::DateTime(const QDateTime& when) {
  return English() ? when.toString(QStringLiteral("yyyy-MM-dd HH:mm")) : QLocale().toString(when, QLocale::ShortFormat);
}

namespace {

QString Number(int32_t n) {
  std::string text;
  zelvan::FormatInt(n, text);
  return QString::fromStdString(text);
}

// At least `width` digits; a sign, where the unit sent a negative field,
// comes before the zeros.
QString Padded(int32_t n, int width) {
  // Widened to 64 bits before negating, since the lowest int32_t has no positive 32-bit
  // counterpart. Padded(-5, 2) pads "5" to "05", then gives "-05".
  const QString digits = QString::number(n < 0 ? -static_cast<int64_t>(n) : n).rightJustified(width, QLatin1Char('0'));
  return n < 0 ? QLatin1Char('-') + digits : digits;
}

}  // namespace

QString WindowFormats::Clock(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute,
                             int32_t second) {
  if (English()) {
    return QStringLiteral("%1-%2-%3 %4:%5:%6")
        .arg(Padded(year, 4), Padded(month, 2), Padded(day, 2), Padded(hour, 2), Padded(minute, 2),
             Padded(second, 2));
  }
  return QStringLiteral("%1年%2月%3日%4时%5分%6秒")
      .arg(Number(year), Number(month), Number(day), Number(hour), Number(minute), Number(second));
}
