#!/usr/bin/env bash
# Builds the Debian package zelvan_<version>_amd64.deb in build/default from
# the default preset and checks it with lintian (no errors allowed). Installs
# what is missing first.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
zelvan_install_deps

cmake --preset default >/dev/null
# Only what the package carries; cpack itself builds nothing.
cmake --build --preset default --target zelvan zelvan-cli zelvan-sim zelvan_package_files
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' build/default/CPackConfig.cmake)
deb=build/default/zelvan_${version}_amd64.deb
rm -f "$deb"
(cd build/default && cpack -G DEB)
lintian --fail-on error --info "$deb"
echo "Package: $deb"
echo "Install: sudo apt install ./$deb"
