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
  // The drop-down is made by Qt when first asked for (the first click, or
  // calendarWidget()), not at the start: the console shows sooner. Being a
  // window it would take the default locale, so it is told the box's; Qt
  // places it left-aligned each time, just before it shows.
}

bool DatePicker::event(QEvent* event) {
  if (event->type() == QEvent::ChildPolished) {
    auto* child = static_cast<QChildEvent*>(event)->child();
    if (child->isWidgetType() && static_cast<QWidget*>(child)->isWindow() && !calendarReady_) {
      calendarReady_ = true;
      QWidget* popup = static_cast<QWidget*>(child);
      if (auto* calendar = popup->findChild<QCalendarWidget*>()) calendar->setLocale(locale());
      popup->installEventFilter(this);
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
