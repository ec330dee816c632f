#include "app/Zelvan.h"

int main(int argc, char** argv) {
  ZelvanApp app(argc, argv);
  return app.Run();
}
