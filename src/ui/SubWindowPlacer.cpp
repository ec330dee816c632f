#include "ui/SubWindowPlacer.h"

#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>

SubWindowPlacer::SubWindowPlacer(QWidget& console) : console_(console) {}

void SubWindowPlacer::Place(QWidget& window) {
  // Qt counts a window as blocked by a window-modal dialog when both hang
  // from the console; without the console as transient parent the window
  // keeps taking clicks and keys while the console is disabled.
  window.winId();
  if (QWindow* handle = window.windowHandle()) handle->setTransientParent(nullptr);

  // The frame is not known before the window is mapped: take the console's.
  const QSize margins = console_.frameGeometry().size() - console_.size();
  const QSize frame = window.size() + margins.expandedTo(QSize(0, 0));
  const QRect screen = console_.screen()->availableGeometry();
  const QByteArray kind = window.metaObject()->className();
  const QPoint place = kept_.contains(kind)
                           ? OnScreen(QRect(kept_.value(kind), frame), screen)
                           : Beside(console_.frameGeometry(), frame, screen, OtherSubWindows(window));
  window.move(place);
  placed_.insert(&window, {kind, window.pos()});
  window.installEventFilter(this);
  connect(&window, &QObject::destroyed, this, [this](QObject* gone) { placed_.remove(gone); });
}

std::vector<QRect> SubWindowPlacer::OtherSubWindows(const QWidget& window) const {
  std::vector<QRect> frames;
  for (QWidget* other : console_.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (other != &window && other->isWindow() && other->isVisible()) frames.push_back(other->frameGeometry());
  }
  return frames;
}

// A window closed, or hidden with the console, where the user put it.
bool SubWindowPlacer::eventFilter(QObject* watched, QEvent* event) {
  const auto found = placed_.constFind(watched);
  if (event->type() == QEvent::Hide && found != placed_.constEnd()) {
    const QPoint corner = static_cast<QWidget*>(watched)->pos();
    if (corner != found->corner) kept_.insert(found->kind, corner);
  }
  return QObject::eventFilter(watched, event);
}

QPoint SubWindowPlacer::Beside(const QRect& console, const QSize& size, const QRect& screen,
                               const std::vector<QRect>& taken) {
  const int right = console.right() + 1;
  const int left = console.left() - size.width();
  const int below = console.bottom() + 1;
  const int above = console.top() - size.height();
  const int bottomAligned = console.bottom() + 1 - size.height();
  const QPoint candidates[] = {{right, console.top()}, {right, bottomAligned},
                               {left, console.top()},  {left, bottomAligned},
                               {console.left(), below}, {console.left(), above}};
  for (const bool avoidTaken : {true, false}) {
    for (const QPoint& corner : candidates) {
      const QRect frame(corner, size);
      if (!screen.contains(frame) || frame.intersects(console)) continue;
      const bool clear = std::none_of(taken.begin(), taken.end(),
                                      [&](const QRect& other) { return frame.intersects(other); });
      if (clear || !avoidTaken) return corner;
    }
  }
  // No side has room: each place pushed onto the screen, the one that
  // covers the least of the console.
  QPoint best;
  qint64 leastCovered = -1;
  for (const QPoint& corner : candidates) {
    const QPoint moved = OnScreen(QRect(corner, size), screen);
    const QRect covered = QRect(moved, size).intersected(console);
    const qint64 area = qint64{covered.width()} * covered.height();
    if (leastCovered < 0 || area < leastCovered) {
      best = moved;
      leastCovered = area;
    }
  }
  return best;
}

QPoint SubWindowPlacer::OnScreen(const QRect& frame, const QRect& screen) {
  const int x = std::max(screen.left(), std::min(frame.left(), screen.right() + 1 - frame.width()));
  const int y = std::max(screen.top(), std::min(frame.top(), screen.bottom() + 1 - frame.height()));
  return {x, y};
}
