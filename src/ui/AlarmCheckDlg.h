// The alarm window: the unit's 24 alarm flags as red (set), green (clear)
// and grey (not in use) lamps. Modeless; it deletes itself when closed.
// Every lamp carries its control id as object name.
#pragma once

#include <QDialog>
#include <array>

#include "ui/LampWidget.h"

class SubWindowPlacer;

namespace zelvan {
class AlarmHistory;
class ConsoleCore;
}

class AlarmHistoryList;

class AlarmCheckDlg final : public QDialog {
  Q_OBJECT

 public:
  // A `placer` (the console's) puts the window beside its parent before it
  // shows. With a `history`, its list of alarm changes sits below the
  // lamps, and the window grows downward by it.
  AlarmCheckDlg(zelvan::ConsoleCore& console, QWidget* parent, SubWindowPlacer* placer = nullptr,
                const zelvan::AlarmHistory* history = nullptr);

  // Sets every lamp from the console's current alarm flags. Runs on the
  // user-interface thread only.
  void Refresh();

  // The lamp of alarm entry 1..24 (nullptr outside that range).
  LampWidget* Lamp(int entry) const;

 private:
  void BuildLayout(const zelvan::AlarmHistory* history);

  zelvan::ConsoleCore& console_;
  std::array<LampWidget*, 24> lamps_{};  // by entry - 1
  AlarmHistoryList* history_ = nullptr;
};
