// The real-time data window: analog values, system parameters, unit state,
// running state and the monitoring module's clock, as read-only texts.
// Modeless; it deletes itself when closed. Every box carries its control id
// as object name.
#pragma once

#include <QDialog>
#include <QHash>

#include "protocol/DeviceRecords.h"

class QGridLayout;
class QLineEdit;

class SubWindowPlacer;

namespace zelvan {
class UnitAccess;
struct DeviceData;
}  // namespace zelvan

class DataMonitDlg final : public QDialog {
  Q_OBJECT

 public:
  // A `placer` (the console's) puts the window beside its parent before it
  // shows.
  DataMonitDlg(zelvan::UnitAccess& console, QWidget* parent, SubWindowPlacer* placer = nullptr);

  // Shows the records as the console's last decoded answer left them; with
  // no records, as they stand now. User-interface thread only.
  void Refresh();
  void Refresh(const zelvan::DeviceRecords& records);

  QLineEdit* Box(int id) const { return boxes_.value(id); }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  struct Field {
    const char* label;
    int id;
    const char* unit;  // nullptr: no unit text
  };

  void BuildLayout();
  QWidget* MakeGroup(const char* title, std::initializer_list<std::initializer_list<Field>> rows);
  void AddField(QGridLayout* grid, int row, int column, const Field& field);
  void ShowTenths(int id, int16_t tenths);
  void ShowOnOff(int id, int16_t flag, const char* on, const char* off);
  void ShowStatusAndRole(const zelvan::DeviceData& data);
  void ShowClock(const zelvan::DeviceData& data);

  zelvan::UnitAccess& console_;
  QHash<int, QLineEdit*> boxes_;
  bool boxesKept_ = false;
};
