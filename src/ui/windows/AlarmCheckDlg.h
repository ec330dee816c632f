// The alarm window: the unit's 24 alarm flags as red (set), green (clear)
// and grey (not in use) lamps. Modeless; it deletes itself when closed.
// Every lamp carries its control id as object name.
#pragma once

#include <QDialog>
#include <array>

#include "protocol/DeviceRecords.h"

#include "ui/windows/LampWidget.h"

class SubWindowPlacer;

namespace zelvan {
class AlarmHistory;
class UnitAccess;
}

class AlarmHistoryList;

class AlarmCheckDlg final : public QDialog {
  Q_OBJECT

 public:
  // A `placer` (the console's) puts the window beside its parent before it
  // shows. With a `history`, its list of alarm changes sits below the
  // lamps, and the window grows downward by it.
  AlarmCheckDlg(zelvan::UnitAccess& console, QWidget* parent, SubWindowPlacer* placer = nullptr,
                const zelvan::AlarmHistory* history = nullptr);

  // Shows the records as the console's last decoded answer left them; with
  // no records, as they stand now. User-interface thread only.
  void Refresh();
  void Refresh(const zelvan::DeviceRecords& records);

  // The lamp of alarm entry 1..24 (nullptr outside that range).
  LampWidget* Lamp(int entry) const;

 private:
  void BuildLayout(const zelvan::AlarmHistory* history);

  zelvan::UnitAccess& console_;
  std::array<LampWidget*, 24> lamps_{};  // by entry - 1
  AlarmHistoryList* history_ = nullptr;
};
