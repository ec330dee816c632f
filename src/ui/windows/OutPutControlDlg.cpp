#include "ui/windows/OutPutControlDlg.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "protocol/CommandSet.h"
#include "console/UnitAccess.h"
#include "ui/common/PressQueue.h"
#include "ui/common/DialogUnits.h"

OutPutControlDlg::OutPutControlDlg(zelvan::UnitAccess& console, QWidget* parent)
    : QDialog(parent), console_(console) {
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowCloseButtonHint);
  setWindowTitle(tr("输出控制"));
  // Modal to the console alone: the real-time and alarm windows stay usable.
  setWindowModality(Qt::WindowModal);
  auto* column = new QVBoxLayout(this);
  // The output panel is shown for reference only: nothing enables it and
  // nothing reads it.
  column->addWidget(MakePanel(QT_TR_NOOP("数字输出"),
                              {{{1065, QT_TR_NOOP("内风机"), 1142}, {1119, QT_TR_NOOP("加湿"), 1143}, {1061, QT_TR_NOOP("压缩机1"), 1098},
                                {1087, QT_TR_NOOP("压缩机2"), 1099}, {1063, QT_TR_NOOP("电加热1"), 1100}, {1089, QT_TR_NOOP("电加热2"), 1101}},
                               {{1068, QT_TR_NOOP("内风机"), 1153}, {1095, QT_TR_NOOP("热气旁通2"), 1144}, {1097, QT_TR_NOOP("注水"), 1146},
                                {1115, QT_TR_NOOP("除湿"), 1147}, {1117, QT_TR_NOOP("备用"), 1148}, {1091, QT_TR_NOOP("公共报警"), 1149}}},
                              1150));
  column->addWidget(MakePanel(QT_TR_NOOP("模拟输出"), {{{1066, "PWM1", 1151}, {1067, "PWM2", 1152}, {1069, "PWM3", 1154}}},
                              1157));
  column->addWidget(MakeRemoteSwitch());
  // A fixed size, as the template's dialog frame has: no window manager
  // offers to resize or maximise it.
  setFixedSize(zelvan::DialogUnits::ToPixels(font(), 368, 197).expandedTo(minimumSizeHint()));

  lists_[1156]->setCurrentIndex(lists_[1156]->findText(tr("关机")));
  setTabOrder(buttons_[1155], lists_[1156]);
  buttons_[1155]->setFocus();
}

QGroupBox* OutPutControlDlg::MakePanel(const char* title,
                                       std::initializer_list<std::initializer_list<Output>> rows,
                                       int buttonId) {
  auto* group = new QGroupBox(tr(title), this);
  auto* grid = new QGridLayout(group);
  grid->setHorizontalSpacing(2);  // six pairs a row in the template's width
  int row = 0;
  for (const auto& outputs : rows) {
    int column = 0;
    for (const Output& output : outputs) {
      QComboBox* list = MakeList(output.listId, {QT_TR_NOOP("开"), QT_TR_NOOP("关")});
      auto* label = new QLabel(tr(output.label), this);
      label->setObjectName(QString::number(output.labelId));
      label->setBuddy(list);
      // Clear of the list before it, so that each label reads with its own.
      if (column > 0) label->setContentsMargins(6, 0, 0, 0);
      grid->addWidget(label, row, column++, Qt::AlignRight);
      grid->addWidget(list, row, column++);
    }
    ++row;
  }
  grid->addWidget(MakeButton(buttonId), row, 0, 1, -1, Qt::AlignRight);
  group->setEnabled(false);
  return group;
}

QGroupBox* OutPutControlDlg::MakeRemoteSwitch() {
  auto* group = new QGroupBox(tr("遥控开关机"), this);
  auto* line = new QHBoxLayout(group);
  QComboBox* list = MakeList(1156, {QT_TR_NOOP("开机"), QT_TR_NOOP("关机")});
  auto* label = new QLabel(tr("选择"), this);
  label->setBuddy(list);
  line->addWidget(label);
  line->addWidget(list);
  line->addWidget(MakeButton(1155));
  line->addStretch(1);
  connect(buttons_[1155], &QPushButton::clicked, this, &OutPutControlDlg::OnExecute);
  return group;
}

QComboBox* OutPutControlDlg::MakeList(int id, std::initializer_list<const char*> items) {
  auto* list = new QComboBox(this);
  list->setObjectName(QString::number(id));
  list->setEditable(true);
  list->setInsertPolicy(QComboBox::NoInsert);
  list->setCompleter(nullptr);
  for (const char* item : items) list->addItem(tr(item));
  lists_.insert(id, list);
  return list;
}

QPushButton* OutPutControlDlg::MakeButton(int id) {
  auto* button = new QPushButton(tr("执行"), this);
  button->setObjectName(QString::number(id));
  buttons_.insert(id, button);
  return button;
}

// Only the exact text "开机" switches the unit on; anything else, typed or
// picked, switches it off.
void OutPutControlDlg::OnExecute() {
  zelvan::PressQueue::RequestOn(this, [this] {
    return console_.Submit(zelvan::Command::Power(lists_[1156]->currentText() == tr("开机")));
  });
}

// Enter away from a button closes the window, as Escape does.
void OutPutControlDlg::keyPressEvent(QKeyEvent* event) {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (enter && qobject_cast<QPushButton*>(focusWidget()) == nullptr) {
    accept();
    return;
  }
  QDialog::keyPressEvent(event);
}
