// The windows' font: 宋体 as the templates name it, then installed Song-style
// and other CJK faces, so that no text (℃ included) shows as a box or a blank
// where 宋体 itself is missing. In English (the default locale's language,
// set before any window exists) a proportional Latin face comes first, as
// tall as the Song face. Needs the application object.
#pragma once

#include <QFont>

namespace zelvan {

class TemplateFont {
 public:
  static QFont Song(int pointSize);
};

}  // namespace zelvan
