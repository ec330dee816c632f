// The escaping lives in util, shared with the plan's reports and windows.
#pragma once

#include "util/TerminalText.h"
