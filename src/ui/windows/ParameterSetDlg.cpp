#include "ui/windows/ParameterSetDlg.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <iterator>
#include <string>

#include "protocol/CommandSet.h"
#include "console/UnitAccess.h"
#include "ui/common/PressQueue.h"
#include "ui/common/DialogUnits.h"
#include "util/NumberFormat.h"

namespace {

QString NumberText(int32_t n) {
  std::string text;
  zelvan::FormatInt(n, text);
  return QString::fromStdString(text);
}

}  // namespace

ParameterSetDlg::ParameterSetDlg(zelvan::UnitAccess& console, QWidget* parent)
    : QDialog(parent), console_(console) {
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);
  setWindowTitle(tr("参数设置"));
  // Modal to the console alone: the real-time and alarm windows stay usable.
  setWindowModality(Qt::WindowModal);
  BuildLayout();
  SetTabOrder();
  FillAllBoxes();
  // After the lists are filled: an empty list asks for more room than a full one.
  // A fixed size, as the template's dialog frame has: no window manager
  // offers to resize or maximise it.
  setFixedSize(zelvan::DialogUnits::ToPixels(font(), 299, 191).expandedTo(minimumSizeHint()));
  buttons_[1]->setFocus();
}

void ParameterSetDlg::BuildLayout() {
  auto* grid = new QGridLayout(this);
  BuildSetpointRows(grid);
  BuildTimeRow(grid, 3);
  grid->addWidget(buttons_[1] = MakeButton(1, QT_TR_NOOP("确定")), 4, 0, 1, 6, Qt::AlignHCenter);
  grid->addWidget(buttons_[1115] = MakeButton(1115, QT_TR_NOOP("出厂设置值")), 5, 0, 1, 6, Qt::AlignHCenter);
  buttons_[1]->setDefault(true);  // Enter, unless another button has the focus

  connect(buttons_[1], &QPushButton::clicked, this, &ParameterSetDlg::OnOK);
  connect(buttons_[1115], &QPushButton::clicked, this, &ParameterSetDlg::OnFactory);
  const struct {
    int button, box;
    uint8_t type;
  } setpoints[] = {{3, 1090, zelvan::kTypeTempSetpoint},
                   {5, 1091, zelvan::kTypeHumiditySetpoint},
                   {4, 1098, zelvan::kTypeTempDeviation},
                   {8, 1102, zelvan::kTypeHumidityDeviation}};
  for (const auto& s : setpoints) {
    connect(buttons_[s.button], &QPushButton::clicked, this, [this, s] { OnSetpoint(s.box, s.type); });
  }
  // Typing only: picking an item from the list does not refill the days.
  for (int id : {1099, 1100})
    connect(boxes_[id]->lineEdit(), &QLineEdit::textEdited, this, &ParameterSetDlg::OnDateEdited);
}

// Two label-box pairs a row, temperature left and humidity right, each
// followed by its button; the dead bands have none.
void ParameterSetDlg::BuildSetpointRows(QGridLayout* grid) {
  const struct {
    const char* label;
    int box;
    int button;  // 0: none
  } cells[3][2] = {{{QT_TR_NOOP("温度设定："), 1090, 3}, {QT_TR_NOOP("湿度设定："), 1091, 5}},
                   {{QT_TR_NOOP("温度偏差："), 1098, 4}, {QT_TR_NOOP("湿度偏差："), 1102, 8}},
                   {{QT_TR_NOOP("温度死区："), 1104, 0}, {QT_TR_NOOP("湿度死区："), 1103, 0}}};
  for (int row = 0; row < 3; ++row) {
    for (int side = 0; side < 2; ++side) {
      const auto& cell = cells[row][side];
      QComboBox* box = MakeBox(cell.box);
      auto* label = new QLabel(tr(cell.label), this);
      label->setBuddy(box);
      grid->addWidget(label, row, 3 * side, Qt::AlignRight);
      grid->addWidget(box, row, 3 * side + 1);
      if (cell.button != 0) grid->addWidget(buttons_[cell.button] = MakeButton(cell.button, QT_TR_NOOP("确定")), row, 3 * side + 2);
    }
  }
  // The dead bands are kept and shown but no command carries them.
  boxes_[1104]->setEnabled(false);
  boxes_[1103]->setEnabled(false);
}

// "时间：" 20[yy]年[m]月[d]日[h]时[m]分[s]秒: the year box holds two digits.
void ParameterSetDlg::BuildTimeRow(QGridLayout* grid, int row) {
  auto* line = new QHBoxLayout;
  auto* title = new QLabel(tr("时间："), this);
  line->addWidget(title);
  line->addWidget(new QLabel(QStringLiteral("20"), this));
  const std::pair<int, const char*> parts[] = {{1099, QT_TR_NOOP("年")}, {1100, QT_TR_NOOP("月")}, {1101, QT_TR_NOOP("日")},
                                               {1105, QT_TR_NOOP("时")}, {1106, QT_TR_NOOP("分")}, {1107, QT_TR_NOOP("秒")}};
  for (const auto& [id, unit] : parts) {
    QComboBox* box = MakeBox(id);
    auto* label = new QLabel(tr(unit), this);
    label->setBuddy(box);
    line->addWidget(box);
    line->addWidget(label);
  }
  title->setBuddy(boxes_[1099]);
  line->addStretch(1);
  grid->addLayout(line, row, 0, 1, 6);
}

QComboBox* ParameterSetDlg::MakeBox(int id) {
  auto* box = new QComboBox(this);
  box->setObjectName(QString::number(id));
  box->setEditable(true);
  // A plain text field over a plain list: typing neither adds items nor
  // completes to one.
  box->setInsertPolicy(QComboBox::NoInsert);
  box->setCompleter(nullptr);
  box->setMaxVisibleItems(12);
  boxes_.insert(id, box);
  return box;
}

QPushButton* ParameterSetDlg::MakeButton(int id, const char* text) {
  auto* button = new QPushButton(tr(text), this);
  button->setObjectName(QString::number(id));
  return button;
}

void ParameterSetDlg::SetTabOrder() {
  QWidget* order[] = {buttons_[1],    boxes_[1090], boxes_[1091], boxes_[1099],
                      boxes_[1100],   boxes_[1101], buttons_[1115], boxes_[1098],
                      boxes_[1102],   boxes_[1105], boxes_[1106], boxes_[1107],
                      buttons_[3],    buttons_[5],  buttons_[4],  buttons_[8]};
  for (size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);
}

void ParameterSetDlg::FillAllBoxes() {
  const zelvan::SettingValues s = console_.Snapshot().settings;
  FillRange(1090, 24, 35, s.tempSetpoint);
  FillRange(1098, 0, 10, s.tempDeviation);
  FillRange(1104, 0, 10, s.tempDeadband);
  FillRange(1091, 20, 80, s.humiditySetpoint);
  FillRange(1102, 0, 10, s.humidityDeviation);
  FillRange(1103, 0, 10, s.humidityDeadband);
  FillRange(1099, 6, 99, s.year - 2000);
  FillRange(1100, 1, 12, s.month);
  FillRange(1101, 1, DaysInMonth(s.year - 2000, s.month), s.day);
  FillRange(1105, 0, 23, s.hour);
  FillRange(1106, 0, 59, s.minute);
  FillRange(1107, 0, 59, s.second);
}

void ParameterSetDlg::FillRange(int box, int32_t lo, int32_t hi, int32_t value) {
  QComboBox* combo = boxes_.value(box);
  if (combo == nullptr) return;
  combo->clear();
  for (int32_t n = lo; n <= hi; ++n) combo->addItem(NumberText(n));
  combo->setCurrentIndex(combo->findText(NumberText(value), Qt::MatchExactly));
  if (combo->currentIndex() < 0) combo->clearEditText();
}

void ParameterSetDlg::RefillRange(int box, int32_t lo, int32_t hi) {
  QComboBox* combo = boxes_.value(box);
  if (combo == nullptr) return;
  const int32_t kept = SelectedValue(box);
  combo->clear();
  for (int32_t n = lo; n <= hi; ++n) combo->addItem(NumberText(n));
  const int index = combo->findText(NumberText(kept), Qt::MatchExactly);
  combo->setCurrentIndex(index >= 0 ? index : (combo->count() > 0 ? 0 : -1));
}

int32_t ParameterSetDlg::SelectedValue(int box) const {
  const QComboBox* combo = boxes_.value(box);
  if (combo == nullptr) return 0;
  const int index = combo->currentIndex();
  // Typing leaves Qt's current index on the old item; the typed text is
  // what the user means then.
  if (index >= 0 && combo->itemText(index) == combo->currentText())
    return zelvan::ParseInt(combo->itemText(index).toStdString());
  return zelvan::ParseInt(combo->currentText().toStdString());
}

int32_t ParameterSetDlg::DaysInMonth(int32_t year, int32_t month) {
  switch (month) {
    case 1: case 3: case 5: case 7: case 8: case 10: case 12:
      return 31;
    case 4: case 6: case 9: case 11:
      return 30;
    case 2:
      return year % 4 == 0 ? 29 : 28;
    default:
      return 0;
  }
}

// The box's text read as a dialog reads a number: no digits give 0.
int32_t ParameterSetDlg::BoxNumber(int box) const {
  const QComboBox* combo = boxes_.value(box);
  return combo == nullptr ? 0 : zelvan::ReadDialogInt(combo->currentText().toStdString());
}

void ParameterSetDlg::OnDateEdited() {
  const int32_t year = SelectedValue(1099);
  const int32_t month = SelectedValue(1100);
  RefillRange(1101, 1, DaysInMonth(year, month));
}

// Sends the clock as typed, unchecked; the window stays open. A press that
// arrives while a transaction runs is carried out, boxes read and all,
// after it.
void ParameterSetDlg::OnOK() {
  zelvan::PressQueue::RequestOn(this, [this] { return SendClock(); });
}

zelvan::Reply ParameterSetDlg::SendClock() {
  zelvan::Command::ClockFields clock;
  // Wraps like the 32-bit sum it stands for instead of overflowing.
  clock.year = static_cast<int32_t>(static_cast<uint32_t>(BoxNumber(1099)) + 2000u);
  clock.month = BoxNumber(1100);
  clock.day = BoxNumber(1101);
  clock.hour = BoxNumber(1105);
  clock.minute = BoxNumber(1106);
  clock.second = BoxNumber(1107);
  return console_.Submit(zelvan::Command::Clock(clock));
}

void ParameterSetDlg::OnSetpoint(int box, uint8_t type) {
  zelvan::PressQueue::RequestOn(this, [=, this] { return SendSetpoint(box, type); });
}

zelvan::Reply ParameterSetDlg::SendSetpoint(int box, uint8_t type) {
  const int32_t typed = BoxNumber(box);
  if (typed < zelvan::kSetpointMin || typed > zelvan::kSetpointMax) {
    // Sent anyway it would wrap and reach the unit as another value.
    QMessageBox::warning(this, windowTitle(),
                         tr("设定值超出范围，可设定 %1 到 %2。")
                             .arg(zelvan::kSetpointMin)
                             .arg(zelvan::kSetpointMax));
    return {};  // nothing sent
  }
  return console_.Submit(zelvan::Command::Setpoint(type, static_cast<int16_t>(typed)));
}

// Restores the factory set-points and takes the clock from now; nothing is
// sent until a button is pressed.
void ParameterSetDlg::OnFactory() {
  const zelvan::UtcTime now = console_.Now();
  console_.EditSettings([&](zelvan::SettingValues& s) {
    s.tempSetpoint = 24;
    s.tempDeviation = 6;
    s.tempDeadband = 0;
    s.humiditySetpoint = 50;
    s.humidityDeviation = 5;
    s.humidityDeadband = 0;
    s.SetClock(now);
  });
  FillAllBoxes();
}
