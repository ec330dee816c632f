#!/usr/bin/env bash
# Builds Zelvan and runs every test (RelWithDebInfo, hardened, as the
# packages are: the suite checks them too). Installs what is missing first.
# Usage: scripts/test.sh [ctest arguments]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
zelvan_install_lists test

cmake --preset default >/dev/null
cmake --build --preset default
export QT_QPA_PLATFORM=offscreen
ctest --preset default -j2 "$@"
