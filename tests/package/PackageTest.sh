#!/usr/bin/env bash
# Packs the built programs with cpack into a temporary folder, checks the
# package's files and fields, unpacks it and runs every program's --version
# and --help from there, with no display, as a user without one would; then
# lintian, where installed.
# Usage: PackageTest.sh BUILD_DIR VERSION EXPECTED_FILE_LIST
set -euo pipefail
build=$1 version=$2 expected=$3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

if ! (cd "$build" && cpack -G DEB -B "$work/out") >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log" >&2
  echo "FAIL: cpack" >&2
  exit 1
fi
deb=$work/out/zelvan_${version}_amd64.deb
[ -f "$deb" ] || { ls "$work/out" >&2; echo "FAIL: no $(basename "$deb")" >&2; exit 1; }

# Regular files only: the folders follow from them.
dpkg-deb -c "$deb" | awk '$1 ~ /^-/ {print $6}' | sort >"$work/files.txt"
sort "$expected" | diff -u - "$work/files.txt" >&2 || fail "file list differs (- expected, + packed)"
dpkg-deb -c "$deb" | awk '$2 != "root/root" {print}' | grep . >&2 && fail "files not owned by root"
dpkg-deb -c "$deb" | awk '$1 ~ /^-/ && $6 ~ /^\.\/usr\/bin\// && $1 != "-rwxr-xr-x" {print}' |
  grep . >&2 && fail "programs not 0755"
dpkg-deb -c "$deb" | awk '$1 ~ /^-/ && $6 !~ /^\.\/usr\/bin\// && $1 != "-rw-r--r--" {print}' |
  grep . >&2 && fail "data files not 0644"

[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "Version field is not $version"
[ "$(dpkg-deb -f "$deb" Architecture)" = amd64 ] || fail "Architecture field is not amd64"
depends=$(dpkg-deb -f "$deb" Depends)
# libc6 and libqt6widgets6 can only come from shlibdeps reading the binaries.
for needed in libc6 libqt6widgets6 fonts-arphic-uming qt6-translations-l10n qt6-qpa-plugins; do
  [[ ", $depends," == *", $needed"[\ ,]* ]] || fail "Depends lacks $needed: $depends"
done

dpkg-deb -x "$deb" "$work/root"
for program in zelvan zelvan-cli zelvan-sim; do
  path=$work/root/usr/bin/$program
  readelf -S "$path" >"$work/sections"
  grep -q '\.debug_info' "$work/sections" && fail "$program is not stripped"
  # No display and no platform chosen: --help and --version must not need one.
  run() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$path" "$@" </dev/null 2>&1; }
  out=$(run --version) || fail "$program --version exited $?"
  [ "$out" = "$program $version" ] || fail "$program --version printed: $out"
  out=$(run --help) || fail "$program --help exited $?"
  [[ $out == *"$program"* && $out == *--version* ]] || fail "$program --help printed: $out"
done

# sed, not head: under pipefail an early-closing reader fails the pipe.
first_line() { zcat "$1" | sed -n 1p; }
page=$(first_line "$work/root/usr/share/man/man1/zelvan-cli.1.gz")
[[ $page == ".TH ZELVAN-CLI 1"* ]] || fail "zelvan-cli.1.gz is not the manual page: $page"
entry=$(first_line "$work/root/usr/share/doc/zelvan/changelog.gz")
[[ $entry == "zelvan ($version) "* ]] || fail "changelog does not start at version $version: $entry"
grep -qx 'Categories=Development;Electronics;' "$work/root/usr/share/applications/zelvan.desktop" ||
  fail "desktop entry categories"

# The same check as scripts/package.sh, where lintian is installed.
if command -v lintian >/dev/null; then
  lintian --fail-on error "$deb" >&2 || fail "lintian reports errors"
fi

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed" >&2; exit 1; }
echo "package $(basename "$deb") checked"
