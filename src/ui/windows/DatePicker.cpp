#include "ui/windows/DatePicker.h"

#include <QCalendarWidget>
#include <QEvent>
#include <QLocale>
#include <QScreen>
#include <algorithm>

#include "ui/common/WindowFormats.h"

DatePicker::DatePicker(const QDate& date, QWidget* parent) : QDateEdit(date, parent) {
  // The application's language picks the default locale: Chinese, or English.
  setLocale(QLocale().language() == QLocale::English ? QLocale(QLocale::English, QLocale::UnitedStates)
                                                     : QLocale(QLocale::Chinese, QLocale::China));
  setCalendarPopup(true);
  setDisplayFormat(WindowFormats::DateFormat(locale()));
  // Qt makes the drop-down when first asked for (the first click), not at
  // the start, so the console shows sooner; it takes the box's locale, and
  // Qt places it left-aligned each time, just before it shows.
}

// The drop-down is polished just before it first shows: it is set up then.
bool DatePicker::event(QEvent* event) {
  if (event->type() == QEvent::ChildPolished && !calendarReady_) {
    QObject* child = static_cast<QChildEvent*>(event)->child();
    auto* calendar = child->isWidgetType() ? child->findChild<QCalendarWidget*>() : nullptr;
    if (calendar != nullptr && calendar->window() == child) {
      calendarReady_ = true;
      calendar->setLocale(locale());
      child->installEventFilter(this);
    }
  }
  return QDateEdit::event(event);
}

bool DatePicker::focusNextPrevChild(bool next) { return QWidget::focusNextPrevChild(next); }

bool DatePicker::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Show) AlignCalendar(*static_cast<QWidget*>(watched));
  return QDateEdit::eventFilter(watched, event);
}

// Qt's vertical place (below the box, or above when the screen ends) stays.
void DatePicker::AlignCalendar(QWidget& popup) {
  const QRect screen = this->screen()->availableGeometry();
  const int right = mapToGlobal(rect().bottomRight()).x();
  const int x = std::max(screen.left(), right + 1 - popup.width());
  popup.move(x, popup.y());
}
