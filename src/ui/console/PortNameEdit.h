// The port box's text field. Out of focus (and so whenever the box is
// disabled, while the port is open) a name too long for it is drawn cut in
// the middle, so a by-id name keeps both its adapter's make and its serial
// number in view; in focus it edits as any field. The text itself is whole.
#pragma once

#include <QLineEdit>

class PortNameEdit final : public QLineEdit {
  Q_OBJECT

 public:
  explicit PortNameEdit(QWidget* parent = nullptr);

  // The text as drawn out of focus in `width` pixels.
  QString ShownText(int width) const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QRect TextRect() const;
};
