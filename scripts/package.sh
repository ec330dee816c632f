#!/usr/bin/env bash
# Builds the Debian packages zelvan-tools_<version>_<arch>.deb (zelvan-cli,
# zelvan-sim) and zelvan_<version>_<arch>.deb (the window, depending on the
# first) in build/default from the default preset, hardened, and checks them
# with lintian (no errors allowed). Installs what is missing first: none
# of the test tools, as the tests stay out of a build dir that has none.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
zelvan_install_lists package

# A build dir that scripts/test.sh configured keeps its tests.
testing=OFF
grep -qx 'BUILD_TESTING:BOOL=ON' build/default/CMakeCache.txt 2>/dev/null && testing=ON
cmake --preset default -DBUILD_TESTING=$testing >/dev/null
# Only what the packages carry; cpack itself builds nothing.
cmake --build --preset default --target zelvan zelvan-cli zelvan-sim zelvan_package_files
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' build/default/CPackConfig.cmake)
arch=$(dpkg --print-architecture)
debs=("build/default/zelvan-tools_${version}_${arch}.deb" "build/default/zelvan_${version}_${arch}.deb")
rm -f "${debs[@]}"
(cd build/default && cpack -G DEB)
lintian --fail-on error --info "${debs[@]}"
echo "Packages: ${debs[*]}"
echo "Install on a test bench without a desktop, as root: apt install ./${debs[0]}"
echo "Install with the window, as root: apt install ./${debs[0]} ./${debs[1]}"
