// A traffic log's scroll bar. Every line shown moves its handle, and the
// style paints a bar at a cost (gradients over its full height, the fills
// spread over Qt's thread pool for a tall one). A log's bar passes through
// the same few handle places over and over (it fills, is emptied at its
// limit and fills again), so each look is painted once into a pixmap, by
// the style as QScrollBar paints itself, and shown again from there. Under the mouse, or
// pressed, the bar is painted afresh every time.
#pragma once

#include <QHash>
#include <QPixmap>
#include <QScrollBar>
#include <QString>

namespace zelvan {

class LogScrollBar final : public QScrollBar {
 public:
  explicit LogScrollBar(Qt::Orientation orientation, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // What the bar's look depends on when no mouse is on it.
  QString Look() const;

  static constexpr int kLooksKept = 32;  // a log's places and then some
  QHash<QString, QPixmap> looks_;
};

}  // namespace zelvan
