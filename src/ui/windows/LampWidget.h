// A round signal lamp drawn at whatever size it is given, so it stays
// crisp on any screen scale; no image files to ship or load.
#pragma once

#include <QWidget>

class LampWidget final : public QWidget {
  Q_OBJECT

 public:
  enum class Color { kGreen, kRed, kGrey };

  explicit LampWidget(QWidget* parent = nullptr);

  void SetColor(Color color);
  Color GetColor() const { return color_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  Color color_ = Color::kGreen;
};
