// The parameter settings window: the four climate set-points, each written
// to the unit by its own button, the two dead bands (shown only), and the
// monitoring module's clock. Every value sits in an editable list of whole
// numbers. Modal; each button acts at once and leaves the window open.
// Boxes and buttons carry their control ids as object names.
#pragma once

#include <functional>

#include <QDialog>
#include <QHash>
#include <cstdint>

#include "console/Reply.h"
#include "protocol/DeviceRecords.h"

class QComboBox;
class QGridLayout;
class QPushButton;

namespace zelvan {
class UnitAccess;
}

class ParameterSetDlg final : public QDialog {
  Q_OBJECT

 public:
  ParameterSetDlg(zelvan::UnitAccess& console, QWidget* parent);

  // Every box from the console's SettingValues.
  void FillAllBoxes();
  // Items lo..hi; selects `value`, or nothing (empty text) when absent.
  void FillRange(int box, int32_t lo, int32_t hi, int32_t value);
  // Items lo..hi again, keeping the selected number or else the first item.
  void RefillRange(int box, int32_t lo, int32_t hi);
  // The number of the selected item; the number in the box's text when the
  // text is not an item (the user typed it).
  int32_t SelectedValue(int box) const;
  // Days of `month` (1..12, else 0); every year divisible by 4 is a leap year.
  static int32_t DaysInMonth(int32_t year, int32_t month);

  QComboBox* Box(int id) const { return boxes_.value(id); }
  QPushButton* Button(int id) const { return buttons_.value(id); }

 private:
  void BuildLayout();
  void BuildSetpointRows(QGridLayout* grid);
  void BuildTimeRow(QGridLayout* grid, int row);
  QComboBox* MakeBox(int id);
  QPushButton* MakeButton(int id, const char* text);
  void SetTabOrder();
  int32_t BoxNumber(int box) const;

  void OnOK();
  void OnSetpoint(int box, uint8_t type);
  zelvan::Reply SendClock();
  zelvan::Reply SendSetpoint(int box, uint8_t type);
  void OnFactory();
  void OnDateEdited();

  zelvan::UnitAccess& console_;
  QHash<int, QComboBox*> boxes_;
  QHash<int, QPushButton*> buttons_;
};
