#include "ui/TemplateFont.h"

#include <QLocale>
#include <QStringList>

namespace zelvan {

QFont TemplateFont::Song(int pointSize) {
  QStringList families;
  // The CJK faces' Latin letters are monospaced: the English window takes
  // its letters from a proportional face and keeps the CJK ones after it
  // for what only they have.
  const bool english = QLocale().language() == QLocale::English;
  if (english) {
    families << QStringLiteral("DejaVu Sans") << QStringLiteral("Liberation Sans")
             << QStringLiteral("Noto Sans") << QStringLiteral("FreeSans");
  }
  // WenQuanYi comes last: its Micro Hei draws ℃ as a blank.
  families << QStringLiteral("宋体") << QStringLiteral("SimSun") << QStringLiteral("AR PL UMing CN")
           << QStringLiteral("AR PL UMing TW") << QStringLiteral("Noto Serif CJK SC")
           << QStringLiteral("WenQuanYi Zen Hei");
  QFont font;
  font.setFamilies(families);
  // A point less: these faces are a size larger than the Song face, and
  // the windows, sized from their font, would outgrow their templates.
  font.setPointSize(english ? pointSize - 1 : pointSize);
  return font;
}

}  // namespace zelvan
