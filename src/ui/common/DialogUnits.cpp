#include "ui/common/DialogUnits.h"

#include <QFontMetrics>
#include <QString>

namespace zelvan {

QSize DialogUnits::ToPixels(const QFont& font, int width, int height) {
  const QFontMetrics metrics(font);
  const QString alphabet = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  // The average of the 52 letters, rounded, as the dialog manager takes it.
  const int charWidth = (metrics.horizontalAdvance(alphabet) / 26 + 1) / 2;
  return {width * charWidth / 4, height * metrics.height() / 8};
}

}  // namespace zelvan
