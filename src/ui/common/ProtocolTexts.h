// The core's text tables (the command list, the alarm names, the trend
// legend) are UTF-8 Chinese and carry no Qt; the windows show them through
// here, in the language the program runs in. The traffic log keeps the
// core's own texts.
#pragma once

#include <QString>

namespace zelvan {

class ProtocolTexts {
 public:
  // The translation of one of those texts; the text itself when there is
  // none (in Chinese, or a text the translation does not know).
  static QString Translate(const char* utf8);
};

}  // namespace zelvan
