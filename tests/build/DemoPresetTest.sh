#!/usr/bin/env bash
# The demo preset configures the three programs without a single test or
# packaging tool: none of the files its configuring found (programs,
# libraries, CMake packages) belongs to a package of scripts/deps.sh's test
# or packaging lists, and no test is declared. A find_program(... REQUIRED)
# for a test tool outside BUILD_TESTING, or a hardening lookup outside
# ZELVAN_HARDENING, fails it.
# Usage: DemoPresetTest.sh SOURCE_DIR CMAKE
set -euo pipefail
source=$1 cmake=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$source"
# shellcheck source=../../scripts/deps.sh
source scripts/deps.sh
"$cmake" --preset demo -B "$work/build" >"$work/configure.log" 2>&1 || { cat "$work/configure.log" >&2; exit 1; }

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
[ ! -e "$work/build/CTestTestfile.cmake" ] || fail "the demo preset declares tests"

# Every file a lookup found, and the package that owns it.
sed -n 's/^[A-Za-z0-9_]*:\(FILEPATH\|PATH\)=\(\/.*\)$/\2/p' "$work/build/CMakeCache.txt" | sort -u >"$work/found"
# dpkg -S: "PACKAGE[:ARCH][, PACKAGE...]: PATH", one line a path. A path
# counts when every package that owns it is a tool's (a folder such as
# /usr/include has many owners).
xargs -r dpkg -S <"$work/found" 2>/dev/null | grep ': /' >"$work/owners" || true
forbidden=" ${zelvan_test_packages[*]} ${zelvan_package_packages[*]} "
while IFS= read -r line; do
  path=${line#*: } tools=() others=0
  IFS=',' read -ra owners <<<"${line%%: /*}"
  for package in "${owners[@]}"; do
    package=${package# }
    package=${package%%:*}
    if [[ $forbidden == *" $package "* ]]; then tools+=("$package"); else others=$((others + 1)); fi
  done
  [ "$others" -eq 0 ] && fail "the demo preset found $path, of the test or packaging tool ${tools[*]}"
done <"$work/owners"
[ -s "$work/owners" ] || fail "no found file has an owning package: the check sees nothing"

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed" >&2; exit 1; }
echo "the demo preset found $(wc -l <"$work/found") files, none of a test or packaging tool"
