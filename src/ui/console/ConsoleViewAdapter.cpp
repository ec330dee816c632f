#include "ui/console/ConsoleViewAdapter.h"

#include <string_view>

#include <QCoreApplication>
#include <QImage>
#include <QLineEdit>
#include <QPalette>
#include <QTimer>
#include <QPushButton>

#include "console/TrafficLog.h"
#include "ui/console/UiCallQueue.h"

namespace zelvan {

ConsoleViewAdapter::ConsoleViewAdapter(const Controls& controls, UiCallQueue& queue)
    : controls_(controls),
      queue_(queue),
      pacer_([this] { Flush(); }),
      shows_([this] { pacer_.Request(); }),
      sendEdit_(controls.sendLog),
      receiveEdit_(controls.receiveLog),
      failEdit_(controls.failRecord),
      sendLog_([this] { pacer_.Request(); }),
      receiveLog_([this] { pacer_.Request(); }),
      failLog_([this] { pacer_.Request(); }) {
  // The parser's notes in the window's language; the formatter keeps the
  // form the CLI prints.
  static_assert(std::string_view(kNoteMatched) == "(命令一致)" && std::string_view(kNoteNoData) == "(没有收到有效数据)");
  std::vector<std::pair<std::string, QString>> notes;
  for (const auto& [note, shown] : {std::pair{kNoteMatched, QCoreApplication::translate("ConsoleViewAdapter", "(命令一致)")},
                                    std::pair{kNoteNoData, QCoreApplication::translate("ConsoleViewAdapter", "(没有收到有效数据)")}}) {
    if (shown != QString::fromUtf8(note)) notes.emplace_back(note, shown);
  }
  receiveEdit_.ShowAs(std::move(notes));
  // Counted from what the boxes hold already.
  sendLog_.Settle(sendLog_.Take(), sendEdit_.TextLength());
  receiveLog_.Settle(receiveLog_.Take(), receiveEdit_.TextLength());
  failLog_.Settle(failLog_.Take(), failEdit_.TextLength());
  // A call posted after a report runs once the report is shown.
  queue_.SetBeforeServe([this] { Flush(); });
  if (controls.sent != nullptr) QTimer::singleShot(0, controls.sent, [this] { MakeFiguresOpaque(); });
}

namespace {

// What `edit` stands on: its parent's own painting (a group box's tinted
// inside) over the window's background, at the edit's middle.
QColor BackgroundBeneath(const QLineEdit& edit) {
  QWidget* parent = edit.parentWidget();
  QImage pixel(1, 1, QImage::Format_RGB32);
  pixel.fill(edit.window()->palette().color(QPalette::Window));
  const QPoint middle = edit.geometry().center();
  parent->render(&pixel, QPoint(), QRegion(middle.x(), middle.y(), 1, 1), {});
  return pixel.pixelColor(0, 0);
}

}  // namespace

// The figures change with every transaction: each box fills its corners
// with the plain background it stands on, so that Qt counts it opaque and a
// new figure repaints the box alone, not the group box and whatever else
// lies beneath it. Once, when they are first shown and laid out.
void ConsoleViewAdapter::MakeFiguresOpaque() {
  if (figuresOpaque_ || controls_.sent == nullptr || !controls_.sent->isVisible()) return;
  figuresOpaque_ = true;
  for (QLineEdit* edit : {controls_.status, controls_.sent, controls_.answered, controls_.failures, controls_.rate}) {
    if (edit == nullptr || edit->parentWidget() == nullptr) continue;
    QPalette palette = edit->palette();
    palette.setColor(QPalette::Window, BackgroundBeneath(*edit));
    edit->setPalette(palette);
    edit->setBackgroundRole(QPalette::Window);
    edit->setAutoFillBackground(true);
  }
}

ConsoleViewAdapter::~ConsoleViewAdapter() { queue_.SetBeforeServe({}); }

void ConsoleViewAdapter::SetRefreshHandlers(Refresh alarm, Refresh data) {
  refreshAlarm_ = std::move(alarm);
  refreshData_ = std::move(data);
}

void ConsoleViewAdapter::SetLostHandler(std::function<void()> lost) { lost_ = std::move(lost); }

void ConsoleViewAdapter::SetBackHandler(std::function<void()> back) { back_ = std::move(back); }

void ConsoleViewAdapter::ShowStatus(const std::string& text) {
  shows_.Update([&text](LatestShows::Shows& s) { s.status = text; });
}

void ConsoleViewAdapter::ShowSentCount(uint32_t n) {
  shows_.Update([n](LatestShows::Shows& s) { s.sent = n; });
}

void ConsoleViewAdapter::ShowAnsweredCount(uint32_t n) {
  shows_.Update([n](LatestShows::Shows& s) { s.answered = n; });
}

void ConsoleViewAdapter::ShowFailureCount(uint32_t n) {
  shows_.Update([n](LatestShows::Shows& s) { s.failures = n; });
}

void ConsoleViewAdapter::ShowFailureRate(const std::string& text) {
  shows_.Update([&text](LatestShows::Shows& s) { s.rate = text; });
}

void ConsoleViewAdapter::EnableSendButton() {
  shows_.Update([](LatestShows::Shows& s) { s.enableSend = true; });
}

void ConsoleViewAdapter::RefreshAlarmWindow(const DeviceRecords& records) {
  shows_.Update([&records](LatestShows::Shows& s) { s.alarmRecords = records; });
}

void ConsoleViewAdapter::RefreshDataWindow(const DeviceRecords& records) {
  shows_.Update([&records](LatestShows::Shows& s) { s.dataRecords = records; });
}

namespace {

// An edit is repainted only when its text changes.
void SetText(QLineEdit* edit, const QString& text) {
  if (edit != nullptr && edit->text() != text) edit->setText(text);
}

}  // namespace

void ConsoleViewAdapter::Flush() {
  MakeFiguresOpaque();
  Show(shows_.Take());
  ShowLog(sendLog_, sendEdit_);
  ShowLog(receiveLog_, receiveEdit_);
  ShowLog(failLog_, failEdit_);
}

void ConsoleViewAdapter::Show(const LatestShows::Shows& shows) {
  if (shows.status) SetText(controls_.status, QString::fromStdString(*shows.status));
  if (shows.sent) SetText(controls_.sent, QString::number(*shows.sent));
  if (shows.answered) SetText(controls_.answered, QString::number(*shows.answered));
  if (shows.failures) SetText(controls_.failures, QString::number(*shows.failures));
  if (shows.rate) SetText(controls_.rate, QString::fromStdString(*shows.rate));
  if (shows.enableSend && controls_.send != nullptr) controls_.send->setEnabled(true);
  if (shows.alarmRecords && refreshAlarm_) refreshAlarm_(*shows.alarmRecords);
  if (shows.dataRecords && refreshData_) refreshData_(*shows.dataRecords);
}

void ConsoleViewAdapter::ShowLog(LogBatch& log, LogEdit& edit) {
  const LogBatch::Batch batch = log.Take();
  if (batch.Empty()) return;
  LogBatch::Apply(batch, edit);
  log.Settle(batch, edit.TextLength());
}

// Posted, not waited for: the window closes the port from a job of its own.
void ConsoleViewAdapter::LinkLost() {
  queue_.Post([this] {
    if (lost_) lost_();
  });
}

void ConsoleViewAdapter::LinkBack() {
  queue_.Post([this] {
    if (back_) back_();
  });
}

}  // namespace zelvan
