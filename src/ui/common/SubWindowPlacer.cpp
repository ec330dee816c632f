#include "ui/common/SubWindowPlacer.h"

#include <QEvent>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <optional>
#include <tuple>

SubWindowPlacer::SubWindowPlacer(QWidget& console) : console_(console) {}

void SubWindowPlacer::Place(QWidget& window) {
  // The frame is not known before the window is mapped: take the console's.
  const QSize margins = console_.frameGeometry().size() - console_.size();
  const QSize frame = window.size() + margins.expandedTo(QSize(0, 0));
  const QRect screen = console_.screen()->availableGeometry();
  const QByteArray kind = window.metaObject()->className();
  const QPoint place = kept_.contains(kind)
                           ? OnScreen(QRect(kept_.value(kind), frame), screen)
                           : Beside(console_.frameGeometry(), frame, screen, OtherSubWindows(window));
  // Moved before it exists, a window is placed by its frame's corner (the
  // window manager adds the frame); moved after, by its inside's.
  window.move(place);
  placed_.insert(&window, {kind, window.pos()});
  window.installEventFilter(this);
  connect(&window, &QObject::destroyed, this, [this](QObject* gone) { placed_.remove(gone); });

  // Qt counts a window as blocked by a window-modal dialog when both hang
  // from the console; without the console as transient parent the window
  // keeps taking clicks and keys while the console is disabled.
  window.winId();
  if (QWindow* handle = window.windowHandle()) handle->setTransientParent(nullptr);
}

std::vector<QRect> SubWindowPlacer::OtherSubWindows(const QWidget& window) const {
  std::vector<QRect> frames;
  for (QWidget* other : console_.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
    if (other != &window && other->isWindow() && other->isVisible()) frames.push_back(other->frameGeometry());
  }
  return frames;
}

QHash<QByteArray, QPoint> SubWindowPlacer::Places() const {
  QHash<QByteArray, QPoint> places = kept_;
  for (auto open = placed_.cbegin(); open != placed_.cend(); ++open) {
    const QPoint corner = static_cast<const QWidget*>(open.key())->pos();
    if (corner != open->corner) places.insert(open->kind, corner);
  }
  return places;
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

namespace {

qint64 Area(const QRect& r) { return r.isEmpty() ? 0 : qint64{r.width()} * r.height(); }

// Edges a window of `size` may line up with: those of the console, of the
// other windows and of the screen, on either side of each.
std::vector<int> Lines(int screenLow, int screenHigh, int length, const std::vector<std::pair<int, int>>& spans) {
  std::vector<int> lines{screenLow, screenHigh + 1 - length};
  for (const auto& [low, high] : spans) {
    for (int line : {high + 1, low - length, low, high + 1 - length}) lines.push_back(line);
  }
  return lines;
}

}  // namespace

namespace {

// How much a window at `frame` is in the way, least first: of the console
// (none, where the screen has room beside it), of the other windows' title
// bars (by which they are found and moved), of the other windows.
struct Cost {
  qint64 console = 0;
  int titles = 0;
  qint64 others = 0;

  bool operator<(const Cost& o) const {
    return std::tie(console, titles, others) < std::tie(o.console, o.titles, o.others);
  }
};

constexpr int kTitleBar = 32;  // a title bar's height, about, under a window manager

Cost CostAt(const QRect& frame, const QRect& console, const std::vector<QRect>& taken) {
  Cost cost;
  cost.console = Area(frame.intersected(console));
  for (const QRect& other : taken) {
    cost.titles += frame.intersects(QRect(other.left(), other.top(), other.width(), kTitleBar)) ? 1 : 0;
    cost.others += Area(frame.intersected(other));
  }
  return cost;
}

}  // namespace

QPoint SubWindowPlacer::Beside(const QRect& console, const QSize& size, const QRect& screen,
                               const std::vector<QRect>& taken) {
  const int right = console.right() + 1;
  const int left = console.left() - size.width();
  const int below = console.bottom() + 1;
  const int above = console.top() - size.height();
  const int bottomAligned = console.bottom() + 1 - size.height();
  // Beside the console first, in this order; then lined up with the other
  // windows and the screen's edges; then cascaded from each other window,
  // a title bar down and right, so that both titles stay in view.
  std::vector<QPoint> candidates{{right, console.top()}, {right, bottomAligned},  {left, console.top()},
                                 {left, bottomAligned},  {console.left(), below}, {console.left(), above}};
  std::vector<std::pair<int, int>> columns{{console.left(), console.right()}};
  std::vector<std::pair<int, int>> rows{{console.top(), console.bottom()}};
  for (const QRect& other : taken) {
    columns.emplace_back(other.left(), other.right());
    rows.emplace_back(other.top(), other.bottom());
  }
  for (int x : Lines(screen.left(), screen.right(), size.width(), columns)) {
    for (int y : Lines(screen.top(), screen.bottom(), size.height(), rows)) candidates.emplace_back(x, y);
  }
  for (const QRect& other : taken) candidates.push_back(other.topLeft() + QPoint(kTitleBar, kTitleBar));
  // On the screen, in the way the least; the first of equals.
  std::optional<QPoint> best;
  Cost least;
  for (const QPoint& corner : candidates) {
    const QRect frame(corner, size);
    if (!screen.contains(frame)) continue;
    const Cost cost = CostAt(frame, console, taken);
    if (!best || cost < least) {
      best = corner;
      least = cost;
    }
  }
  return best ? *best : Cascade(console, size, screen, taken);
}

// No place on the screen (a window larger than it): down and right of the console's corner, one title bar's
// step per window already there, so each title stays in view.
QPoint SubWindowPlacer::Cascade(const QRect& console, const QSize& size, const QRect& screen,
                                const std::vector<QRect>& taken) {
  constexpr int kStep = 32;
  for (int n = 1;; ++n) {
    const QPoint corner = OnScreen(QRect(console.topLeft() + QPoint(n, n) * kStep, size), screen);
    const bool used = std::any_of(taken.begin(), taken.end(),
                                  [&](const QRect& other) { return other.topLeft() == corner; });
    if (!used || n > static_cast<int>(taken.size())) return corner;
  }
}

QPoint SubWindowPlacer::OnScreen(const QRect& frame, const QRect& screen) {
  const int x = std::max(screen.left(), std::min(frame.left(), screen.right() + 1 - frame.width()));
  const int y = std::max(screen.top(), std::min(frame.top(), screen.bottom() + 1 - frame.height()));
  return {x, y};
}
