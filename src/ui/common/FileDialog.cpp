/*
 * Runs Qt's own file dialog with its list seen through a proxy model that rewrites the display
 * texts of two columns. Both public calls build a dialog on the stack, set what may be chosen and
 * hand it to Run. Run installs the proxy, blocks in a nested event loop and returns the first path
 * selected.
 */
#include "ui/common/FileDialog.h"

#include <QCoreApplication>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QIdentityProxyModel>
#include <QLocale>

#include "ui/common/WindowFormats.h"

namespace {

// The file list's columns as QFileSystemModel numbers them.
constexpr int kTypeColumn = 2;
constexpr int kDateColumn = 3;

class FileListTexts final : public QIdentityProxyModel {
 public:
  using QIdentityProxyModel::QIdentityProxyModel;

  QVariant data(const QModelIndex& index, int role) const override {
    const QVariant value = QIdentityProxyModel::data(index, role);
    // Other roles pass through untouched, so the dialog still reads the model's own icons, names
    // and paths.
    if (role != Qt::DisplayRole) return value;
    if (index.column() == kDateColumn) {
      // Under any other source model the cast gives null and the date keeps the text fetched
      // above.
      if (const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel()))
        return WindowFormats::DateTime(files->lastModified(mapToSource(index)));
    }
    if (index.column() == kTypeColumn) return TypeText(value.toString());
    return value;
  }

 private:
  // "Folder", "Drive", "File" and "txt File" as the catalogue has them
  // (Qt's texts, looked up through constants: they are not the program's).
  static QString TypeText(const QString& type) {
    static const char* const kNames[] = {"Folder", "Drive", "File", "Alias", "Shortcut"};
    static const char kOfType[] = "%1 File";
    for (const char* name : kNames)
      if (type == QLatin1String(name)) return QCoreApplication::translate("QFileDialog", name);
    const QString suffix = QStringLiteral(" File");
    // "txt File" loses five characters and leaves "txt" for %1; a bare "File" has no leading space
    // and was matched above.
    if (type.endsWith(suffix))
      return QCoreApplication::translate("QFileDialog", kOfType).arg(type.chopped(suffix.size()));
    return type;
  }
};

QString Run(QFileDialog& dialog) {
  dialog.setOption(QFileDialog::DontUseNativeDialog);  // the proxy applies to Qt's own dialog only
  dialog.setProxyModel(new FileListTexts(&dialog));
  dialog.setWindowModality(Qt::WindowModal);
  if (dialog.exec() != QDialog::Accepted) return {};
  // value(0) yields an empty string should the list be empty, where indexing would be invalid.
  return dialog.selectedFiles().value(0);
}

}  // namespace

QString FileDialog::SaveFileName(QWidget* parent, const QString& caption, const QString& suggested,
                                 const QString& filter) {
  QFileDialog dialog(parent, caption, suggested, filter);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  return Run(dialog);
}

QString FileDialog::ExistingFolder(QWidget* parent, const QString& caption, const QString& directory) {
  QFileDialog dialog(parent, caption, directory);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  return Run(dialog);
}
