/*
 * Builds the whole box in its constructor: icon, version text and button share one row, with a
 * stretch below the button to hold it at the top. The button closes the dialog through accept().
 */
#include "ui/console/AboutDlg.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "ui/common/DialogUnits.h"
#include "ui/common/TemplateFont.h"

AboutDlg::AboutDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(tr("关于 Zelvan"));
  // Set before anything is measured: the fixed size at the end is converted from dialog units with
  // this font.
  setFont(zelvan::TemplateFont::Song(9));
  auto* icon = new QLabel(this);
  icon->setObjectName(QStringLiteral("icon"));
  icon->setPixmap(QIcon(QStringLiteral(":/zelvan/zelvan.png")).pixmap(32, 32));
  auto* version = new QLabel(tr("Zelvan 1.0 版"), this);
  auto* ok = new QPushButton(tr("确定"), this);
  ok->setObjectName(QStringLiteral("1"));
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);

  auto* row = new QHBoxLayout(this);
  row->addWidget(icon, 0, Qt::AlignTop);
  row->addSpacing(12);
  row->addWidget(version, 1, Qt::AlignVCenter);
  auto* buttons = new QVBoxLayout;
  buttons->addWidget(ok);
  buttons->addStretch(1);
  row->addLayout(buttons);
  // The template's 235 x 55 dialog units, and not resizable: a modal frame.
  setFixedSize(zelvan::DialogUnits::ToPixels(font(), 235, 55).expandedTo(row->totalMinimumSize()));
}
