#include "ui/common/TemplateFont.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QLocale>
#include <QStringList>

namespace zelvan {

QFont TemplateFont::Song(int pointSize) {
  // WenQuanYi comes last: its Micro Hei draws ℃ as a blank.
  const QStringList cjk{QStringLiteral("宋体"),          QStringLiteral("SimSun"),
                        QStringLiteral("AR PL UMing CN"), QStringLiteral("AR PL UMing TW"),
                        QStringLiteral("Noto Serif CJK SC"), QStringLiteral("WenQuanYi Zen Hei")};
  QFont song;
  song.setFamilies(cjk);
  song.setPointSize(pointSize);
  if (QLocale().language() != QLocale::English) return song;

  // The CJK faces' Latin letters are monospaced: in English they come from
  // a proportional face, the CJK ones after it for what only they have. It
  // is sized to the Song face's line height, so the windows, sized from
  // their font, are as large as in Chinese.
  QFont latin;
  latin.setFamilies(QStringList{QStringLiteral("DejaVu Sans"), QStringLiteral("Liberation Sans"),
                                QStringLiteral("Noto Sans"), QStringLiteral("FreeSans")} +
                    cjk);
  const int height = QFontMetrics(song).height();
  int pixels = QFontInfo(song).pixelSize();
  latin.setPixelSize(pixels);
  while (pixels > 6 && QFontMetrics(latin).height() > height) latin.setPixelSize(--pixels);
  return latin;
}

}  // namespace zelvan
