// zelvan-bare-dialog: the start bench's baseline, a program of its own
// linked with Qt alone: the bare dialog with the console's font, shown, its
// first expose reported (ShownChild.h).
#include <QApplication>
#include <QDialog>

#include "BareDialog.h"
#include "MapWatch.h"
#include "ShownChild.h"
#include "ui/common/TemplateFont.h"

int main(int argc, char** argv) {
  const int64_t entered = zelvan::bench::MonotonicNs();
  QApplication app(argc, argv);
  QApplication::setFont(zelvan::TemplateFont::Song(10));
  return zelvan::bench::ShowAndReport(entered, zelvan::bench::MonotonicNs(), [] {
    return static_cast<QWidget*>(zelvan::bench::BareDialog());
  });
}
