/*
 * A date field with calendar popup and locale date format; Tab leaves it instead of stepping
 * through its sections.
 */
#include "ui/DatePicker.h"

#include <QLocale>

DatePicker::DatePicker(const QDate& date, QWidget* parent) : QDateEdit(date, parent) {
  setCalendarPopup(true);
  setDisplayFormat(QLocale().dateFormat(QLocale::ShortFormat));
}

bool DatePicker::focusNextPrevChild(bool next) { return QWidget::focusNextPrevChild(next); }
