// The version window: the device's collector, software, manufacturer,
// protocol, address and version-note texts as they stood when it opened.
// Modal; it sends nothing. Boxes carry their control ids as object names.
#pragma once

#include <QDialog>
#include <QHash>

class QLineEdit;

namespace zelvan {
class UnitAccess;
}

class VersionDlg final : public QDialog {
  Q_OBJECT

 public:
  VersionDlg(zelvan::UnitAccess& console, QWidget* parent);

  QLineEdit* Box(int id) const { return boxes_.value(id); }

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void BuildLayout();
  QLineEdit* MakeBox(int id);
  void Fill(zelvan::UnitAccess& console);

  QHash<int, QLineEdit*> boxes_;
};
