// Window templates give sizes in dialog units, which scale with the window's
// font: a horizontal unit is a quarter of the font's average character
// width, a vertical unit an eighth of its height. Every window is sized
// from its template this way, so all of them grow and shrink together.
#pragma once

#include <QFont>
#include <QSize>

namespace zelvan {

class DialogUnits {
 public:
  static QSize ToPixels(const QFont& font, int width, int height);
};

}  // namespace zelvan
