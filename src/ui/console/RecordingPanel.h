// The recording's button and the label beside it: a recording started in a
// new folder under the one the operator picks, stopped by hand or by its
// own failure, and shown at a glance (whether one runs, and where).
#pragma once

#include <functional>

#include <QCoreApplication>
#include <QString>

class ConsoleInsights;
class ConsoleLayout;
class PendingClose;

class RecordingPanel {
  Q_DECLARE_TR_FUNCTIONS(ZelvanDlg)

 public:
  // The folder a recording goes under; empty when the operator cancels.
  using AskFolder = std::function<QString()>;
  using Message = std::function<void(const QString& text, const QString& details)>;

  RecordingPanel(ConsoleLayout& controls, ConsoleInsights& insights, PendingClose& busy, AskFolder ask,
                 Message message);

  void OnRecordButton();
  void OnRecordingFailed(const QString& reason);
  // Where the folder dialog starts: the last folder a recording went under.
  QString Folder() const { return folder_; }
  void SetFolder(const QString& folder) { folder_ = folder; }

 private:
  void ShowState();

  ConsoleLayout& controls_;
  ConsoleInsights& insights_;
  PendingClose& busy_;
  AskFolder ask_;
  Message message_;
  QString folder_;
};
