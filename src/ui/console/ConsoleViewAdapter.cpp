#include "ui/console/ConsoleViewAdapter.h"

#include <string_view>
#include <utility>

#include <QCoreApplication>
#include <QImage>
#include <QLineEdit>
#include <QPalette>
#include <QTimer>
#include <QPlainTextEdit>
#include <QPushButton>

#include "console/ConsoleSnapshotKeeper.h"
#include "console/TrafficLog.h"
#include "ui/console/LogScrollBar.h"

namespace zelvan {

ConsoleViewAdapter::ConsoleViewAdapter(const Controls& controls)
    : controls_(controls),
      pacer_([this] { Flush(); }),
      sendEdit_(controls.sendLog),
      receiveEdit_(controls.receiveLog),
      failEdit_(controls.failRecord) {
  // The parser's notes in the window's language; the formatter keeps the
  // form the CLI prints.
  static_assert(std::string_view(kNoteMatched) == "(命令一致)" && std::string_view(kNoteNoData) == "(没有收到有效数据)");
  std::vector<std::pair<std::string, QString>> notes;
  for (const auto& [note, shown] : {std::pair{kNoteMatched, QCoreApplication::translate("ConsoleViewAdapter", "(命令一致)")},
                                    std::pair{kNoteNoData, QCoreApplication::translate("ConsoleViewAdapter", "(没有收到有效数据)")}}) {
    if (shown != QString::fromUtf8(note)) notes.emplace_back(note, shown);
  }
  receiveEdit_.ShowAs(std::move(notes));
  for (QPlainTextEdit* log : {controls.sendLog, controls.receiveLog, controls.failRecord}) {
    if (log == nullptr) continue;
    auto* bar = new LogScrollBar(Qt::Vertical);
    log->setVerticalScrollBar(bar);  // the edit keeps its policy
    // The bar fills the edit's container for it: a new value repaints the
    // bar alone, not the edit's frame and the group box beneath.
    if (bar->parentWidget() != nullptr) bar->parentWidget()->setAttribute(Qt::WA_OpaquePaintEvent);
  }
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

ConsoleViewAdapter::~ConsoleViewAdapter() = default;

void ConsoleViewAdapter::SetRefreshHandlers(Refresh alarm, Refresh data) {
  refreshAlarm_ = std::move(alarm);
  refreshData_ = std::move(data);
}

void ConsoleViewAdapter::SetLostHandler(std::function<void()> lost) { lost_ = std::move(lost); }

void ConsoleViewAdapter::SetBackHandler(std::function<void()> back) { back_ = std::move(back); }

void ConsoleViewAdapter::Changed(const ConsoleSnapshotKeeper& snapshot) {
  snapshot_.store(&snapshot);
  pacer_.Request();
}

namespace {

// An edit is repainted only when its text changes.
void SetText(QLineEdit* edit, const QString& text) {
  if (edit != nullptr && edit->text() != text) edit->setText(text);
}

}  // namespace

void ConsoleViewAdapter::Flush() {
  const ConsoleSnapshotKeeper* snapshot = snapshot_.load();
  if (snapshot == nullptr) return;
  MakeFiguresOpaque();
  const ConsoleSnapshot now = snapshot->Read(marks_, drawn_);
  if (now.revision == drawn_) return;
  Draw(now);
  sendEdit_.Show(now.send, marks_.send);
  receiveEdit_.Show(now.receive, marks_.receive);
  failEdit_.Show(now.fail, marks_.fail);
  drawn_ = now.revision;
}

// The loss and the return are posted, not run here: the window closes the
// port from a job of its own.
void ConsoleViewAdapter::Draw(const ConsoleSnapshot& now) {
  if (now.status.revision > drawn_) SetText(controls_.status, QString::fromStdString(now.status.value));
  if (now.sent.revision > drawn_) SetText(controls_.sent, QString::number(now.sent.value));
  if (now.answered.revision > drawn_) SetText(controls_.answered, QString::number(now.answered.value));
  if (now.failures.revision > drawn_) SetText(controls_.failures, QString::number(now.failures.value));
  if (now.rate.revision > drawn_) SetText(controls_.rate, QString::fromStdString(now.rate.value));
  if (std::exchange(enables_, now.sendEnables) != now.sendEnables && controls_.send != nullptr) {
    controls_.send->setEnabled(true);
  }
  if (now.alarmRecords.revision > drawn_ && refreshAlarm_) refreshAlarm_(now.alarmRecords.value);
  if (now.dataRecords.revision > drawn_ && refreshData_) refreshData_(now.dataRecords.value);
  // Queued on the pacer: dropped with the adapter.
  for (; losses_ < now.losses; ++losses_) {
    QMetaObject::invokeMethod(&pacer_, [this] {
      if (lost_) lost_();
    }, Qt::QueuedConnection);
  }
  for (; backs_ < now.backs; ++backs_) {
    QMetaObject::invokeMethod(&pacer_, [this] {
      if (back_) back_();
    }, Qt::QueuedConnection);
  }
}

}  // namespace zelvan
