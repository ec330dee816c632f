// The file and folder choosers of the windows: Qt's own dialog, modal to
// the window that asks alone, with its list in the window's language. Qt's
// Chinese catalogue names the file types under an older context than Qt 6
// asks for ("Folder" stayed English), and the list writes dates in the
// system's locale ("16 Dec" under C.UTF-8); the list is shown through a
// model that gives both in the language the windows use.
#pragma once

#include <QString>

class QWidget;

class FileDialog {
 public:
  // The path chosen; empty when the operator cancels.
  static QString SaveFileName(QWidget* parent, const QString& caption, const QString& suggested,
                              const QString& filter);
  // `directory`: where it opens; empty: the working folder.
  static QString ExistingFolder(QWidget* parent, const QString& caption, const QString& directory = {});
};
