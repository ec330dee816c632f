#include "app/Zelvan.h"

int main(int argc, char** argv) {
  // Before any window system is touched: --help and --version work without a display.
  if (ZelvanApp::WantsOnlyText(argc, argv)) ZelvanApp::AnswerOnTerminal(argc, argv);
  ZelvanApp app(argc, argv);
  return app.Run();
}
