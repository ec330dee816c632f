/*
 * Shows the unit's readings in read-only boxes that are built once and then only given new text.
 * BuildLayout describes the groups as nested lists, and AddField files each box under its control
 * id in boxes_. The refresh finds the boxes again by these ids, so an id used there must also
 * appear in the layout. The constructor fills the window before showing it, and the first show
 * event fixes the box widths.
 */
#include "ui/windows/DataMonitDlg.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>
#include <string>

#include "console/UnitAccess.h"
#include "ui/common/DialogUnits.h"
#include "ui/common/SubWindowPlacer.h"
#include "ui/common/WindowFormats.h"
#include "util/NumberFormat.h"

namespace {

QString Text(const std::string& s) { return QString::fromStdString(s); }

}  // namespace

DataMonitDlg::DataMonitDlg(zelvan::UnitAccess& console, QWidget* parent, SubWindowPlacer* placer)
    : QDialog(parent), console_(console) {
  // The window is deleted when it closes, so it has to be created with new.
  setAttribute(Qt::WA_DeleteOnClose);
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
  setWindowTitle(tr("实时数据"));
  setModal(false);
  // This comes before Refresh, which writes into the boxes made here.
  BuildLayout();
  // The template size is only a wish: where the font or the translated texts need more room, the
  // layout's minimum wins.
  resize(zelvan::DialogUnits::ToPixels(font(), 431, 314).expandedTo(minimumSizeHint()));
  Refresh();
  // Placed while still hidden, so the window does not jump on screen.
  if (placer != nullptr) placer->Place(*this);
  show();  // the window is on screen from the moment it exists
  activateWindow();  // opened by a button: the keys go to it
}

void DataMonitDlg::BuildLayout() {
  // Each inner list is one row of its group, and each field gives a label, a control id and a
  // unit. The texts are only marked for translation here; MakeGroup and AddField translate them
  // with tr. A unit of nullptr means that no unit label is made.
  auto* column = new QVBoxLayout(this);
  column->addWidget(MakeGroup(QT_TR_NOOP("模拟量数据"), {{{QT_TR_NOOP("室内温度："), 1019, "℃"},
                                               {QT_TR_NOOP("室内湿度："), 1020, "%"},
                                               {QT_TR_NOOP("室外温度："), 1021, "℃"}}}));
  column->addWidget(MakeGroup(QT_TR_NOOP("系统参数"), {{{QT_TR_NOOP("开机温度："), 1023, "℃"},
                                             {QT_TR_NOOP("温度设定点："), 1031, "℃"},
                                             {QT_TR_NOOP("温度偏差："), 1022, "℃"},
                                             {QT_TR_NOOP("自定义参数数量p："), 1025, nullptr}},
                                            {{QT_TR_NOOP("关机湿度："), 1030, "%"},
                                             {QT_TR_NOOP("湿度设定点："), 1032, "%"},
                                             {QT_TR_NOOP("湿度偏差："), 1024, "%"}}}));
  column->addWidget(MakeGroup(QT_TR_NOOP("机组当前状态"), {{{QT_TR_NOOP("机组状态："), 1026, nullptr},
                                                 {QT_TR_NOOP("机组属性："), 1027, nullptr},
                                                 {QT_TR_NOOP("高压锁定："), 1028, nullptr},
                                                 {QT_TR_NOOP("低压锁定："), 1029, nullptr},
                                                 {QT_TR_NOOP("排气锁定："), 1033, nullptr}}}));
  column->addWidget(MakeGroup(QT_TR_NOOP("机组运行状态"), {{{QT_TR_NOOP("开/关机："), 1034, nullptr},
                                                 {QT_TR_NOOP("风机状态："), 1035, nullptr},
                                                 {QT_TR_NOOP("制冷状态："), 1036, nullptr},
                                                 {QT_TR_NOOP("空调状态："), 1040, nullptr}},
                                                {{QT_TR_NOOP("加热状态："), 1037, nullptr},
                                                 {QT_TR_NOOP("加湿状态："), 1038, nullptr},
                                                 {QT_TR_NOOP("除湿状态："), 1039, nullptr}}}));
  column->addWidget(MakeGroup(QT_TR_NOOP("监测模块时间"), {{{QT_TR_NOOP("模块时间："), 1041, nullptr}}}));
}

QWidget* DataMonitDlg::MakeGroup(const char* title,
                                 std::initializer_list<std::initializer_list<Field>> rows) {
  auto* group = new QGroupBox(tr(title), this);
  auto* grid = new QGridLayout(group);
  grid->setHorizontalSpacing(6);  // the widest row still fits the template's width
  int row = 0;
  // The column counts fields here, not grid columns; AddField multiplies it by three.
  for (const auto& fields : rows) {
    int column = 0;
    for (const Field& field : fields) AddField(grid, row, column++, field);
    ++row;
  }
  // The lone clock box is the wide one: let it take the free room.
  if (rows.size() == 1 && rows.begin()->size() == 1) grid->setColumnStretch(1, 1);
  return group;
}

// Once laid out at its own size: a window made larger (maximised) leaves
// each box as wide as it is at that size; the room goes to the end of every
// row.
void DataMonitDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // A show event comes each time a hidden window is shown again. Only the first may fix the
  // widths, or a later one would freeze boxes at some other size.
  if (boxesKept_) return;
  boxesKept_ = true;
  // This relies on the layout having given the boxes their real widths already. The const view
  // keeps the loop from detaching the container.
  for (QLineEdit* box : std::as_const(boxes_)) box->setFixedWidth(box->width());
  for (QGroupBox* group : findChildren<QGroupBox*>()) {
    // The column count is one past the last used index, so the stretch goes to an empty column.
    // Five fields without units end with a box in column 13, and column 14 takes the room.
    if (auto* grid = qobject_cast<QGridLayout*>(group->layout())) grid->setColumnStretch(grid->columnCount(), 1);
  }
}

// Each field takes three grid columns: label, box, unit text.
void DataMonitDlg::AddField(QGridLayout* grid, int row, int column, const Field& field) {
  auto* box = new QLineEdit(this);
  // The id serves both as the object name and as the key in boxes_.
  box->setObjectName(QString::number(field.id));
  box->setReadOnly(true);
  // Room for the widest value a box can show, frame and margins included.
  const QString widest = field.id == 1041 ? WindowFormats::Clock(65535, 255, 255, 255, 255, 255)
                                          : QStringLiteral("-3276.7");
  box->setMinimumWidth(box->fontMetrics().horizontalAdvance(widest) + 16);
  auto* label = new QLabel(tr(field.label), this);
  label->setBuddy(box);
  // The third field of a row has column 2 and takes grid columns 6, 7 and 8. Columns line up
  // across the rows of a group even where a unit is absent.
  grid->addWidget(label, row, 3 * column, Qt::AlignRight);
  grid->addWidget(box, row, 3 * column + 1);
  if (field.unit != nullptr) grid->addWidget(new QLabel(QString::fromUtf8(field.unit), this), row, 3 * column + 2);
  boxes_.insert(field.id, box);
}

void DataMonitDlg::Refresh() { Refresh(console_.Snapshot()); }

// Writes the boxes from one set of records, so the values shown together belong to the same
// snapshot. It can be called again at any time after the layout is built.
void DataMonitDlg::Refresh(const zelvan::DeviceRecords& records) {
  const zelvan::DeviceData& data = records.data;
  ShowTenths(1019, data.indoorTemp);
  ShowTenths(1020, data.indoorHumidity);
  ShowTenths(1021, data.outdoorTemp);
  ShowTenths(1023, data.startTemp);
  ShowTenths(1030, data.stopHumidity);
  ShowTenths(1031, data.tempSetpoint);
  ShowTenths(1022, data.tempDeviation);
  ShowTenths(1032, data.humiditySetpoint);
  ShowTenths(1024, data.humidityDeviation);

  // A count of custom parameters, not tenths of anything.
  std::string count;
  // The count is formatted as a whole number: 4 must read as 4, where ShowTenths would turn it
  // into 0.4.
  zelvan::FormatInt(data.customParamCount, count);
  boxes_[1025]->setText(Text(count));

  // Takes the whole record because the status text depends on the power state as well as on its
  // own code.
  ShowStatusAndRole(data);
  ShowOnOff(1028, data.highPressureLock, QT_TR_NOOP("开启"), QT_TR_NOOP("关闭"));
  ShowOnOff(1029, data.lowPressureLock, QT_TR_NOOP("开启"), QT_TR_NOOP("关闭"));
  ShowOnOff(1033, data.dischargeLock, QT_TR_NOOP("开启"), QT_TR_NOOP("关闭"));
  ShowOnOff(1035, data.fanState, QT_TR_NOOP("开启"), QT_TR_NOOP("关闭"));
  ShowOnOff(1036, data.coolingState, QT_TR_NOOP("开启"), QT_TR_NOOP("关闭"));
  ShowOnOff(1037, data.heatingState, QT_TR_NOOP("开启"), QT_TR_NOOP("关闭"));
  ShowOnOff(1038, data.humidifyingState, QT_TR_NOOP("开启"), QT_TR_NOOP("关闭"));
  ShowOnOff(1039, data.dehumidifyingState, QT_TR_NOOP("开启"), QT_TR_NOOP("关闭"));
  ShowOnOff(1034, data.powerState, QT_TR_NOOP("开机"), QT_TR_NOOP("关机"));
  ShowOnOff(1040, data.powerState, QT_TR_NOOP("开机"), QT_TR_NOOP("关机"));
  ShowClock(data);
}

void DataMonitDlg::ShowTenths(int id, int16_t tenths) {
  std::string text;
  // Dividing by 10.0 keeps the fraction: 235 becomes 23.5, where an integer division would give
  // 23. Negative readings work the same way, so -5 becomes -0.5.
  zelvan::FormatFixed(static_cast<float>(tenths / 10.0), text, 1);
  boxes_[id]->setText(Text(text));
}

void DataMonitDlg::ShowOnOff(int id, int16_t flag, const char* on, const char* off) {
  // Any value other than 0 counts as on. The two texts arrive untranslated and pass through tr
  // here.
  boxes_[id]->setText(tr(flag != 0 ? on : off));
}

// Codes without a name leave the box showing the last named one.
void DataMonitDlg::ShowStatusAndRole(const zelvan::DeviceData& data) {
  // The position in each table is the code itself, so the order must not change, and a new name
  // needs the matching limit below raised too.
  static constexpr const char* kStatus[] = {QT_TR_NOOP("关机"), QT_TR_NOOP("运行"), QT_TR_NOOP("待机"), QT_TR_NOOP("锁定")};
  static constexpr const char* kRole[] = {QT_TR_NOOP("单机"), QT_TR_NOOP("备机"), QT_TR_NOOP("主机")};
  // The limits keep the index inside the table, also for negative codes. The power check comes
  // second because it overwrites this text: status 0 with power state 1 first writes 关机 and then
  // 运行.
  if (data.unitStatus >= 0 && data.unitStatus < 4) boxes_[1026]->setText(tr(kStatus[data.unitStatus]));
  // An "off" status with the unit reported on by the on/off answer means it runs.
  if (data.unitStatus == 0 && data.powerState == 1) boxes_[1026]->setText(tr("运行"));
  // Role 2 shows 主机; a role of 3 or -1 leaves the text unchanged.
  if (data.unitRole >= 0 && data.unitRole < 3) boxes_[1027]->setText(tr(kRole[data.unitRole]));
}

void DataMonitDlg::ShowClock(const zelvan::DeviceData& data) {
  // AddField measures the box with this same formatter, so a changed clock format also changes the
  // width reserved for it.
  boxes_[1041]->setText(WindowFormats::Clock(data.clockYear, data.clockMonth, data.clockDay, data.clockHour,
                                  data.clockMinute, data.clockSecond));
}
