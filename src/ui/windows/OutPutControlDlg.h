// The output-control window: the remote switch on/off of the unit, beside
// a panel of digital and analog outputs that is shown but never enabled.
// Modal. Lists and buttons carry their control ids as object names.
#pragma once

#include <QDialog>
#include <QHash>

class QComboBox;
class QGroupBox;
class QPushButton;

namespace zelvan {
class UnitAccess;
}

class OutPutControlDlg final : public QDialog {
  Q_OBJECT

 public:
  OutPutControlDlg(zelvan::UnitAccess& console, QWidget* parent);

  QComboBox* List(int id) const { return lists_.value(id); }
  QPushButton* Button(int id) const { return buttons_.value(id); }

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  struct Output {
    int labelId;
    const char* label;
    int listId;
  };

  QGroupBox* MakePanel(const char* title, std::initializer_list<std::initializer_list<Output>> rows,
                       int buttonId);
  QGroupBox* MakeRemoteSwitch();
  QComboBox* MakeList(int id, std::initializer_list<const char*> items);
  QPushButton* MakeButton(int id);
  void OnExecute();

  zelvan::UnitAccess& console_;
  QHash<int, QComboBox*> lists_;
  QHash<int, QPushButton*> buttons_;
};
