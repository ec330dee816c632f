/*
 * Builds a grid of lamps once and recolours the same lamps from the alarm flags at each refresh.
 * The constructor lays out, sizes and fills the window before it places and shows it, so it
 * appears with current colours. Entries count from 1 while the lamp array and the label table
 * count from 0; Lamp makes that shift for the refresh.
 */
#include "ui/windows/AlarmCheckDlg.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "console/UnitAccess.h"
#include "ui/windows/AlarmHistoryList.h"
#include "ui/common/DialogUnits.h"
#include "ui/common/ProtocolTexts.h"
#include "ui/common/SubWindowPlacer.h"

namespace {

struct LampSpec {
  int id;
  const char* label;
};

// Entries 1..24 in reading order: four rows of six.
constexpr LampSpec kLamps[24] = {
    {1099, "高压"},     {1106, "低压"},       {1101, "高温"},       {1113, "低温"},
    {1114, "高湿"},     {1100, "低湿"},       {1102, "电源故障"},   {1107, "短周期"},
    {1104, "自定义1"},  {1115, "自定义2"},    {1116, "主风机维护"}, {1103, "加湿器维护"},
    {1105, "过滤网维护"}, {1110, "通讯故障"}, {1109, "盘管冻结"},   {1117, "加湿器故障"},
    {1118, "传感器板丢失"}, {1108, "排气温度"}, {1111, "电源丢失"}, {1120, "电源过欠压"},
    {1119, "电源缺相"}, {1121, "电源频偏"},   {1122, "地板溢水"},   {1112, "节能卡故障"}};

// Short cycling, communication fault and coil frozen: lamps not in use,
// grey and disabled whatever the flags say.
constexpr int kGreyEntries[] = {8, 14, 15};

bool IsGrey(int entry) {
  for (int grey : kGreyEntries)
    if (grey == entry) return true;
  return false;
}

}  // namespace

AlarmCheckDlg::AlarmCheckDlg(zelvan::UnitAccess& console, QWidget* parent, SubWindowPlacer* placer,
                             const zelvan::AlarmHistory* history)
    : QDialog(parent), console_(console) {
  // Closing deletes the object, so it must be created with new, and a plain pointer kept elsewhere
  // is stale after that.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
  setWindowTitle(tr("历史数据"));
  setModal(false);
  BuildLayout(history);
  QSize size = zelvan::DialogUnits::ToPixels(font(), 387, 113);
  // BuildLayout must have run by now, since it sets history_. The extra 6 is for the gap above the
  // list.
  if (history_ != nullptr) size.rheight() += history_->sizeHint().height() + 6;
  resize(size.expandedTo(minimumSizeHint()));
  Refresh();
  if (placer != nullptr) placer->Place(*this);
  show();  // the window is on screen from the moment it exists
  activateWindow();  // opened by a button: the keys go to it
}

void AlarmCheckDlg::BuildLayout(const zelvan::AlarmHistory* history) {
  auto* group = new QGroupBox(tr("机组报警信息"), this);
  auto* grid = new QGridLayout(group);
  // Four rows of 32-pixel lamps in the template's height: tight margins.
  grid->setContentsMargins(6, 4, 6, 4);
  grid->setHorizontalSpacing(4);
  grid->setVerticalSpacing(2);
  for (int i = 0; i < 24; ++i) {
    auto* lamp = new LampWidget(this);
    lamp->setObjectName(QString::number(kLamps[i].id));
    // The grey list counts from 1, hence i + 1.
    lamp->setEnabled(!IsGrey(i + 1));
    auto* label = new QLabel(zelvan::ProtocolTexts::Translate(kLamps[i].label), this);
    label->setBuddy(lamp);
    auto* cell = new QHBoxLayout;
    cell->addWidget(lamp);
    cell->addWidget(label, 1);
    // Entry 8 has i = 7 and lands in the second row, second column.
    grid->addLayout(cell, i / 6, i % 6);
    lamps_[static_cast<size_t>(i)] = lamp;
  }
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(6, 6, 6, 6);
  column->addWidget(group);
  if (history != nullptr) {
    history_ = new AlarmHistoryList(*history, this);
    column->addWidget(history_, 1);
  }
}

LampWidget* AlarmCheckDlg::Lamp(int entry) const {
  // Keeps the array index within 0 to 23.
  if (entry < 1 || entry > 24) return nullptr;
  return lamps_[static_cast<size_t>(entry - 1)];
}

void AlarmCheckDlg::Refresh() { Refresh(console_.Snapshot()); }

void AlarmCheckDlg::Refresh(const zelvan::DeviceRecords& records) {
  const zelvan::AlarmFlags& flags = records.alarms;
  for (int entry = 1; entry <= 24; ++entry) {
    // The flags are indexed by the entry number itself, without the shift used for the lamps.
    const bool set = flags.entry[static_cast<size_t>(entry)] != 0;  // masked bit, any value
    Lamp(entry)->SetColor(set ? LampWidget::Color::kRed : LampWidget::Color::kGreen);
  }
  // This must follow the loop, which has just coloured these entries red or green like the others.
  for (int entry : kGreyEntries) Lamp(entry)->SetColor(LampWidget::Color::kGrey);
}
