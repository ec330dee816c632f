// Where the console's modeless windows (real-time data, alarms, trends,
// statistics, the test plan) open: beside the console where the screen has
// room, else beside each other, else cascaded over each other but off the
// console's controls; once the user moves a window, the next one of its kind
// opens where that one was left, for the rest of the run and, when the
// application keeps them (RememberedState), in later runs. It also keeps
// them usable while a modal window of the console is up.
#pragma once

#include <QByteArray>
#include <QHash>
#include <QObject>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <vector>

class QWidget;

class SubWindowPlacer final : public QObject {
  Q_OBJECT

 public:
  explicit SubWindowPlacer(QWidget& console);

  // Readies `window`, a child of the console not yet shown: moves it to its
  // place and follows it, so that the place where it is left is kept.
  void Place(QWidget& window);

  // Where the user left each kind of window, by class name: the ones
  // closed and those still open where they are now, once moved.
  QHash<QByteArray, QPoint> Places() const;
  // Places kept from an earlier run; a window opens at its kind's place,
  // moved onto the screen if it no longer fits there.
  void RestorePlaces(const QHash<QByteArray, QPoint>& places) { kept_ = places; }

  // The top-left corner for a window frame of `size` inside `screen`:
  // beside `console` where there is room (right of it, else left, else
  // below, else above), clear of the frames in `taken` (the other
  // sub-windows) and of their title bars where it can be, else cascaded
  // from one of them; over the console only where no place on the screen
  // keeps off it, and then over as little of it as may be. Cascaded from
  // the console's corner when the window is larger than the screen.
  static QPoint Beside(const QRect& console, const QSize& size, const QRect& screen,
                       const std::vector<QRect>& taken);
  static QPoint Cascade(const QRect& console, const QSize& size, const QRect& screen,
                        const std::vector<QRect>& taken);
  // `frame` moved the least needed to lie on `screen` (its top-left corner
  // first, when it is larger than the screen).
  static QPoint OnScreen(const QRect& frame, const QRect& screen);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  std::vector<QRect> OtherSubWindows(const QWidget& window) const;

  QWidget& console_;
  struct Placed {
    QByteArray kind;  // the window's class
    QPoint corner;    // where it was put
  };

  QHash<QByteArray, QPoint> kept_;  // by class: where the user left the last one
  QHash<QObject*, Placed> placed_;  // the open windows
};
