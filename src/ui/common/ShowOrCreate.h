// A sub-window opened from a button: the open one comes to the front with
// the keys, or `make` builds it (it shows itself) when there is none.
#pragma once

#include <QPointer>
#include <QWidget>

template <class Window, class Make>
Window* ShowOrCreate(QPointer<Window>& window, Make&& make) {
  if (window) {
    window->show();
    window->raise();
    window->activateWindow();
    return window;
  }
  window = make();
  return window;
}
