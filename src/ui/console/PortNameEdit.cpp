/*
 * Paints a line edit whose overlong text is elided in the middle while it lacks focus. paintEvent
 * measures the text against TextRect, then either leaves the whole painting to QLineEdit or draws
 * the panel and ShownText itself.
 */
#include "ui/console/PortNameEdit.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionFrame>

namespace {

// QLineEdit's own space between its contents' edge and the text.
constexpr int kTextMargin = 2;

}  // namespace

PortNameEdit::PortNameEdit(QWidget* parent) : QLineEdit(parent) {}

QString PortNameEdit::ShownText(int width) const {
  return fontMetrics().elidedText(text(), Qt::ElideMiddle, width);
}

QRect PortNameEdit::TextRect() const {
  QStyleOptionFrame option;
  initStyleOption(&option);
  const QRect contents = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
  // With contents 100 pixels wide and no text margins, 96 remain for the text: 2 are taken off
  // each side.
  return contents.marginsRemoved(textMargins()).adjusted(kTextMargin, 0, -kTextMargin, 0);
}

void PortNameEdit::paintEvent(QPaintEvent* event) {
  const QRect area = TextRect();
  if (hasFocus() || fontMetrics().horizontalAdvance(text()) <= area.width()) {
    QLineEdit::paintEvent(event);
    return;
  }
  QPainter painter(this);
  QStyleOptionFrame option;
  initStyleOption(&option);
  style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, this);
  painter.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::Text));
  painter.drawText(area, Qt::AlignLeft | Qt::AlignVCenter, ShownText(area.width()));
}
