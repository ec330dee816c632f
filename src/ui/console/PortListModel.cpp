#include "ui/console/PortListModel.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <algorithm>

#include "ui/console/SerialPortNames.h"

// An editable box takes an item's edit text, and the open list shows its
// display text: the standard model keeps the two as one, so the device is
// added to the display text here.
QVariant PortListModel::data(const QModelIndex& index, int role) const {
  if (role != Qt::DisplayRole && role != Qt::ToolTipRole) return QStandardItemModel::data(index, role);
  const QString device = QStandardItemModel::data(index, kDeviceRole).toString();
  if (device.isEmpty()) return QStandardItemModel::data(index, role);
  if (role == Qt::ToolTipRole) return device;
  return QStringLiteral("%1  \u2192  %2").arg(QStandardItemModel::data(index, Qt::EditRole).toString(), device);
}

void PortListModel::Fill(QComboBox& box, const QStringList& recent, const QString& devDir) {
  const QString shown = box.currentText();
  const auto stable = zelvan::SerialPortNames::FindById(devDir + QStringLiteral("/serial/by-id"));
  QStringList names;
  for (int n = 1; n <= 9; ++n) names << QStringLiteral("COM%1").arg(n);
  names << recent;
  for (const auto& name : stable) names << name.path;
  names << zelvan::SerialPortNames::Find(devDir);
  names.removeDuplicates();
  box.clear();
  for (const QString& name : names) {
    box.addItem(name);
    const auto found = std::find_if(stable.begin(), stable.end(), [&](const auto& s) { return s.path == name; });
    if (found != stable.end()) box.setItemData(box.count() - 1, found->device, kDeviceRole);
  }
  box.setMaxVisibleItems(std::min<int>(names.size(), 30));
  // The open list as wide as its widest item, a by-id name with its device.
  box.view()->setMinimumWidth(box.view()->sizeHintForColumn(0));
  // Found by the name alone: the display text may carry the device too.
  box.setCurrentIndex(shown.isEmpty() ? 0 : box.findData(shown, Qt::EditRole, Qt::MatchExactly));
  if (!shown.isEmpty()) box.setEditText(shown);
}
