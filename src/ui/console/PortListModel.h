// The port box's list. An item may name the device it stands for now (a
// by-id name's ttyUSBn): the open list shows it beside the name and as the
// item's tooltip, while the name alone is what the box takes when the item
// is picked, so the port is opened, and found again, by that name.
#pragma once

#include <QStandardItemModel>
#include <QStringList>

class QComboBox;

class PortListModel final : public QStandardItemModel {
  Q_OBJECT

 public:
  // Where an item keeps its device; none for a name that is a device itself.
  static constexpr int kDeviceRole = Qt::UserRole + 1;

  using QStandardItemModel::QStandardItemModel;

  QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

  // Lists in `box` (whose model is one of these) COM1..COM9 as the template
  // has them, then `recent` (the ports opened before, most recent first),
  // then the adapters plugged in under `devDir` now: by the names that
  // survive a replug, then by device. Each name once; what the box shows
  // stays, COM1 in a box that shows nothing yet.
  static void Fill(QComboBox& box, const QStringList& recent, const QString& devDir);
};
