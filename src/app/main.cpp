#include <string>

#include "app/Zelvan.h"

int main(int argc, char** argv) {
  // Before any window system is touched: --help and --version work without a display.
  if (ZelvanApp::WantsOnlyText(argc, argv)) ZelvanApp::AnswerOnTerminal(argc, argv);
  std::string error;  // none: it would have been answered above
  const zelvan::MqttOptions publishing = ZelvanApp::PublishingArguments(argc, argv, error);
  ZelvanApp app(argc, argv);
  return app.Run(publishing);
}
