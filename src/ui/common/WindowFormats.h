// Dates, times and the module clock as the window's language writes them:
// the template's forms in the Chinese window, zero-padded ISO 8601 forms in
// the English one (US English's "1/4/27" and an unpadded "2027-1-4 21:5:50"
// read as neither).
#pragma once

#include <cstdint>

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>

class WindowFormats {
 public:
  // The application's language, as the default locale says.
  static bool English();
  // A date box's display format: "yyyy-MM-dd" in English, else the short
  // form of the box's own `locale`.
  static QString DateFormat(const QLocale& locale);
  // A file's time in a list: "yyyy-MM-dd HH:mm" in English.
  static QString DateTime(const QDateTime& when);
  // The module clock's fields as the unit sent them, whatever their range:
  // "2011年12月7日9时5分3秒", or "2011-12-07 09:05:03".
  static QString Clock(int32_t year, int32_t month, int32_t day, int32_t hour, int32_t minute, int32_t second);
};
