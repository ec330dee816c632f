// The About box: the program's icon, name and version.
#pragma once

#include <QDialog>

class AboutDlg final : public QDialog {
  Q_OBJECT

 public:
  explicit AboutDlg(QWidget* parent = nullptr);
};
