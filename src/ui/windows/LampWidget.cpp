/*
 * Paints a round lamp as one radial gradient with a darker rim. Setting a colour only stores it
 * and schedules a repaint; the shades are looked up again at each paint.
 */
#include "ui/windows/LampWidget.h"

#include <QPainter>
#include <QRadialGradient>

namespace {

struct Shades {
  QColor light;
  QColor base;
  QColor dark;
};

Shades ShadesOf(LampWidget::Color color) {
  switch (color) {
    case LampWidget::Color::kRed:
      return {QColor(255, 170, 160), QColor(220, 30, 20), QColor(110, 10, 5)};
    case LampWidget::Color::kGreen:
      return {QColor(190, 255, 180), QColor(30, 180, 40), QColor(10, 80, 15)};
    case LampWidget::Color::kGrey:
      break;
  }
  // Grey breaks out of the switch to here, as would a value outside the enumeration, so every path
  // returns shades.
  return {QColor(235, 235, 235), QColor(160, 160, 160), QColor(90, 90, 90)};
}

}  // namespace

LampWidget::LampWidget(QWidget* parent) : QWidget(parent) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  setAttribute(Qt::WA_TranslucentBackground);
}

void LampWidget::SetColor(Color color) {
  if (color == color_) return;
  color_ = color;
  update();
}

// The lamps of the original panel were 32 x 32 icons.
QSize LampWidget::sizeHint() const { return {32, 32}; }
QSize LampWidget::minimumSizeHint() const { return {16, 16}; }

void LampWidget::paintEvent(QPaintEvent*) {
  const Shades shades = ShadesOf(color_);
  // Leaves a 1-pixel margin: at 32 x 32 the side is 30 and the disc runs from 1 to 31.
  const qreal side = qMin(width(), height()) - 2.0;
  const QRectF disc((width() - side) / 2.0, (height() - side) / 2.0, side, side);

  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);

  // Light falls from the upper left, so the highlight sits off centre.
  QRadialGradient glow(disc.center(), side / 2.0,
                       disc.topLeft() + QPointF(side * 0.35, side * 0.3));
  glow.setColorAt(0.0, shades.light);
  glow.setColorAt(0.55, shades.base);
  glow.setColorAt(1.0, shades.dark);

  // The rim grows with the lamp but never below 1 pixel: side 30 gives 1.25, side 14 gives 1.
  painter.setPen(QPen(shades.dark, qMax(1.0, side / 24.0)));
  painter.setBrush(glow);
  painter.drawEllipse(disc.adjusted(0.5, 0.5, -0.5, -0.5));
}
