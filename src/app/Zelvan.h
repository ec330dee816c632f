// The application shell: the application object, the console it runs and
// the About box.
#pragma once

#include "ui/console/AboutDlg.h"
#include "app/ZelvanApp.h"
#include "ui/console/ZelvanDlg.h"
