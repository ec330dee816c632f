#include "ui/console/LogScrollBar.h"

#include <QPainter>
#include <QPaintEvent>
#include <QStyle>
#include <QStyleOptionSlider>

namespace zelvan {

// The bar covers its whole rect (the cached look over a filled pixmap; the
// style's groove when hovered), so a new value repaints the bar alone, not
// the edit's frame and the group box beneath it.
LogScrollBar::LogScrollBar(Qt::Orientation orientation, QWidget* parent) : QScrollBar(orientation, parent) {
  setAttribute(Qt::WA_OpaquePaintEvent);
}

QString LogScrollBar::Look() const {
  return QStringLiteral("%1x%2@%3 %4/%5/%6+%7 %8%9 %10 %11")
      .arg(width())
      .arg(height())
      .arg(devicePixelRatioF())
      .arg(minimum())
      .arg(maximum())
      .arg(value())
      .arg(pageStep())
      .arg(isEnabled() ? 'e' : 'd')
      .arg(hasFocus() ? 'f' : 'n')
      .arg(palette().cacheKey())
      .arg(reinterpret_cast<quintptr>(style()));
}

void LogScrollBar::paintEvent(QPaintEvent* event) {
  if (underMouse() || isSliderDown()) {
    QScrollBar::paintEvent(event);
    return;
  }
  const QString look = Look();
  auto found = looks_.constFind(look);
  if (found == looks_.constEnd()) {
    if (looks_.size() >= kLooksKept) looks_.clear();
    QPixmap pixmap(size() * devicePixelRatioF());
    pixmap.setDevicePixelRatio(devicePixelRatioF());
    pixmap.fill(palette().color(QPalette::Window));  // what the bar stands on
    // As QScrollBar paints itself with nothing hovered or pressed.
    QStyleOptionSlider option;
    initStyleOption(&option);
    option.subControls = QStyle::SC_All;
    option.activeSubControls = QStyle::SC_None;
    QPainter into(&pixmap);
    style()->drawComplexControl(QStyle::CC_ScrollBar, &option, &into, this);
    into.end();
    found = looks_.insert(look, pixmap);
  }
  QPainter painter(this);
  painter.setClipRegion(event->region());
  painter.drawPixmap(0, 0, *found);
}

}  // namespace zelvan
