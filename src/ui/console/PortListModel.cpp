#include "ui/console/PortListModel.h"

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
