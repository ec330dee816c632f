#include "ui/windows/VersionDlg.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <algorithm>
#include <iterator>

#include "console/UnitAccess.h"
#include "ui/common/DialogUnits.h"
#include "util/GbkText.h"

namespace {

// Device texts are GBK bytes padded with NULs: show them up to the first.
QString DeviceText(const std::string& bytes) {
  return QString::fromStdString(zelvan::GbkToUtf8(zelvan::UntilNul(bytes)));
}

// The width of a box that shows `bytes` bytes of GBK text in full: as many
// Latin characters, or half as many Chinese ones, whichever is wider.
int WidthFor(const QLineEdit& box, int bytes) {
  const QFontMetrics metrics = box.fontMetrics();
  const int latin = metrics.horizontalAdvance(QString(bytes, QLatin1Char('W')));
  const int chinese = metrics.horizontalAdvance(QString(bytes / 2, QChar(0x56FD)));  // 国
  return std::max(latin, chinese) + 16;  // frame and inner margins
}

}  // namespace

VersionDlg::VersionDlg(zelvan::UnitAccess& console, QWidget* parent) : QDialog(parent) {
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);
  setWindowTitle(tr("版本信息"));
  // Modal to the console alone: the real-time and alarm windows stay usable.
  setWindowModality(Qt::WindowModal);
  BuildLayout();
  // A fixed size, as the template's dialog frame has: no window manager
  // offers to resize or maximise it.
  setFixedSize(zelvan::DialogUnits::ToPixels(font(), 326, 146).expandedTo(minimumSizeHint()));
  Fill(console);
  constexpr int kOrder[] = {1129, 1140, 1130, 1131, 1132, 1133};
  for (size_t i = 1; i < std::size(kOrder); ++i) setTabOrder(boxes_[kOrder[i - 1]], boxes_[kOrder[i]]);
  boxes_[kOrder[0]]->setFocus();
}

void VersionDlg::BuildLayout() {
  auto* grid = new QGridLayout;
  // Each box has room for the most bytes its text can have.
  const struct {
    const char* label;
    int id, row, side, bytes;
  } pairs[] = {{QT_TR_NOOP("采集器名称"), 1131, 0, 0, 10}, {QT_TR_NOOP("厂家名称"), 1132, 0, 1, 20}, {QT_TR_NOOP("软件版本"), 1129, 1, 0, 4},
               {QT_TR_NOOP("通讯协议版本"), 1130, 1, 1, 4}, {QT_TR_NOOP("设备地址"), 1133, 2, 0, 2}};
  for (const auto& p : pairs) {
    QLineEdit* box = MakeBox(p.id);
    box->setMinimumWidth(WidthFor(*box, p.bytes));
    auto* label = new QLabel(tr(p.label), this);
    label->setBuddy(box);
    grid->addWidget(label, p.row, 2 * p.side, Qt::AlignRight);
    grid->addWidget(box, p.row, 2 * p.side + 1);
  }
  grid->setColumnStretch(1, 1);
  grid->setColumnStretch(3, 1);
  auto* note = new QGroupBox(tr("版本说明"), this);
  auto* noteLayout = new QVBoxLayout(note);
  QLineEdit* noteBox = MakeBox(1140);
  noteBox->setAccessibleName(note->title());
  noteBox->setMinimumHeight(noteBox->sizeHint().height() * 2);  // taller, still one line
  noteLayout->addWidget(noteBox);

  auto* column = new QVBoxLayout(this);
  column->addLayout(grid);
  column->addWidget(note);
}

QLineEdit* VersionDlg::MakeBox(int id) {
  auto* box = new QLineEdit(this);
  box->setObjectName(QString::number(id));
  box->setReadOnly(true);
  boxes_.insert(id, box);
  return box;
}

void VersionDlg::Fill(zelvan::UnitAccess& console) {
  const zelvan::DeviceInfo info = console.Snapshot().info;
  boxes_[1129]->setText(DeviceText(info.softwareVersion));
  boxes_[1130]->setText(DeviceText(info.protocolVersion));
  boxes_[1131]->setText(DeviceText(info.collectorName));
  boxes_[1132]->setText(DeviceText(info.manufacturerName));
  boxes_[1133]->setText(DeviceText(info.deviceAddress));
  boxes_[1140]->setText(DeviceText(info.versionNote));
}

// A dialog without buttons still closes on Enter, as on Escape.
void VersionDlg::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    accept();
    return;
  }
  QDialog::keyPressEvent(event);
}
