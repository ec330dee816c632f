// The application shell: the application object, the console it runs and
// the About box.
#pragma once

#include "ui/AboutDlg.h"
#include "app/ZelvanApp.h"
#include "ui/ZelvanDlg.h"
