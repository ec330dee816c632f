/*
 * Builds an unshown dialog of plain Qt widgets in nested grids, with no signals connected.
 * Everything inside has a parent, so deleting the returned dialog, which the caller owns, deletes
 * it all.
 */
#include "BareDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace zelvan::bench {

QDialog* BareDialog() {
  auto* dialog = new QDialog;
  auto* grid = new QGridLayout(dialog);
  for (int g = 0; g < 5; ++g) {  // 5 boxes of 9 controls each, with the boxes 50 widgets
    auto* group = new QGroupBox(QStringLiteral("串口设置 %1").arg(g), dialog);
    auto* layout = new QGridLayout(group);
    for (int row = 0; row < 2; ++row) {
      layout->addWidget(new QLabel(QStringLiteral("命令地址："), group), row, 0);
      layout->addWidget(new QLineEdit(group), row, 1);
      auto* combo = new QComboBox(group);
      combo->addItems({QStringLiteral("获取模拟量数据"), QStringLiteral("获取告警状态")});
      layout->addWidget(combo, row, 2);
      layout->addWidget(new QPushButton(QStringLiteral("发送命令"), group), row, 3);
    }
    layout->addWidget(new QCheckBox(QStringLiteral("快速应答"), group), 2, 0);
    // Two boxes a row: box 3 goes to row 1, column 1, and box 4 to row 2, column 0, which leaves
    // row 4 free for the text boxes.
    grid->addWidget(group, g / 2, g % 2);
  }
  for (int t = 0; t < 3; ++t) grid->addWidget(new QPlainTextEdit(dialog), 4, t);  // 53 and the dialog
  return dialog;
}

}  // namespace zelvan::bench
