#include "ui/common/TemplateFont.h"

#include <QStringList>

namespace zelvan {

QFont TemplateFont::Song(int pointSize) {
  QFont font;
  // WenQuanYi comes last: its Micro Hei draws ℃ as a blank.
  font.setFamilies({QStringLiteral("宋体"), QStringLiteral("SimSun"),
                    QStringLiteral("AR PL UMing CN"), QStringLiteral("AR PL UMing TW"),
                    QStringLiteral("Noto Serif CJK SC"), QStringLiteral("WenQuanYi Zen Hei")});
  font.setPointSize(pointSize);
  return font;
}

}  // namespace zelvan
