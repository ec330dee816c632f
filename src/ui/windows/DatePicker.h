// The console's date box: one stop in the keyboard order, as the template's
// date picker is; Tab leaves it instead of stepping through day, month and
// year (the arrow keys and the calendar still change them). Dates read in
// Chinese, and the calendar drops down right-aligned to the box, so it
// stays inside the console whose right edge the box sits at.
#pragma once

#include <QDateEdit>

class DatePicker final : public QDateEdit {
  Q_OBJECT

 public:
  explicit DatePicker(const QDate& date, QWidget* parent = nullptr);

 protected:
  bool event(QEvent* event) override;
  bool focusNextPrevChild(bool next) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void AlignCalendar(QWidget& popup);

  bool calendarReady_ = false;  // the drop-down, made by Qt on demand, is set up
};
