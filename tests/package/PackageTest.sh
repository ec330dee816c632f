#!/usr/bin/env bash
# Packs the built programs with cpack into a temporary folder and checks both
# Debian packages: their files and fields (zelvan-tools depends on the C++
# runtime, the C library, libmosquitto and toml++ and nothing of Qt or X;
# zelvan on zelvan-tools of the same version and on Qt), the documents (the
# manual pages, the plan guide and its example plans, where the manual says
# they are), the hardening of every program, and, unpacked,
# every program's --version and --help with no display and no runtime folder,
# as a user on a bare terminal would run them; the service unit as systemd
# reads it and the completion as bash loads it; then lintian, where installed:
# no error and no hardening tag.
# Usage: PackageTest.sh BUILD_DIR VERSION EXPECTED_FILE_LIST SOURCE_DIR
# (the list: one "PACKAGE ./PATH" line for each regular file packed)
set -euo pipefail
build=$1 version=$2 expected=$3 source=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

if ! (cd "$build" && cpack -G DEB -B "$work/out") >"$work/cpack.log" 2>&1; then
  cat "$work/cpack.log" >&2
  echo "FAIL: cpack" >&2
  exit 1
fi
arch=$(dpkg --print-architecture)
declare -A deb
for package in zelvan-tools zelvan; do
  deb[$package]=$work/out/${package}_${version}_${arch}.deb
  [ -f "${deb[$package]}" ] || { ls "$work/out" >&2; echo "FAIL: no ${package}_${version}_${arch}.deb" >&2; exit 1; }
done

# What the tools may need at run time: the C++ runtime, the C library,
# libmosquitto for the CLI's publishing and toml++ for its test plans (they
# pull in no X, Qt or GTK).
tools_libraries=" libc.so.6 libm.so.6 libgcc_s.so.1 libstdc++.so.6 libmosquitto.so.1 libtomlplusplus.so.3 "
tools_depends=" libc6 libgcc-s1 libstdc++6 libmosquitto1 libtomlplusplus3 "

check_contents() {  # PACKAGE
  local package=$1 file=${deb[$1]}
  # Regular files only: the folders follow from them.
  dpkg-deb -c "$file" | awk '$1 ~ /^-/ {print $6}' | sort >"$work/$package.files"
  awk -v p="$package" '$1 == p {print $2}' "$expected" | sort | diff -u - "$work/$package.files" >&2 ||
    fail "$package: file list differs (- expected, + packed)"
  dpkg-deb -c "$file" | awk '$2 != "root/root" {print}' | grep . >&2 && fail "$package: files not owned by root"
  dpkg-deb -c "$file" | awk '$1 ~ /^-/ && $6 ~ /^\.\/usr\/bin\// && $1 != "-rwxr-xr-x" {print}' |
    grep . >&2 && fail "$package: programs not 0755"
  dpkg-deb -c "$file" | awk '$1 ~ /^-/ && $6 !~ /^\.\/usr\/bin\// && $1 != "-rw-r--r--" {print}' |
    grep . >&2 && fail "$package: data files not 0644"
  [ "$(dpkg-deb -f "$file" Version)" = "$version" ] || fail "$package: Version field is not $version"
  [ "$(dpkg-deb -f "$file" Architecture)" = "$arch" ] || fail "$package: Architecture field is not $arch"
  return 0
}

# The package names in a Depends field, one a line.
depends_names() { dpkg-deb -f "$1" Depends | tr ',' '\n' | sed 's/^ *//; s/[ (].*//' | grep .; }

check_depends() {
  local depends name
  depends=$(dpkg-deb -f "${deb[zelvan]}" Depends)
  # libc6 and libqt6widgets6 can only come from shlibdeps reading the program.
  for needed in "zelvan-tools (= $version)" libc6 libqt6widgets6 fonts-arphic-uming fonts-dejavu-core qt6-translations-l10n \
                qt6-qpa-plugins; do
    [[ ", $depends," == *", $needed"[\ ,]* ]] || fail "zelvan: Depends lacks $needed: $depends"
  done
  depends=$(dpkg-deb -f "${deb[zelvan-tools]}" Depends)
  for needed in libc6 libstdc++6 libmosquitto1 libtomlplusplus3; do
    [[ ", $depends," == *", $needed"[\ ,]* ]] || fail "zelvan-tools: Depends lacks $needed: $depends"
  done
  while read -r name; do
    [[ $tools_depends == *" $name "* ]] || fail "zelvan-tools depends on $name: $depends"
  done < <(depends_names "${deb[zelvan-tools]}")
}

# Position-independent, relocations read-only and bound at start, the
# stack protector and the fortified libc calls in place of the plain ones.
# grep reads to the end: under pipefail an early-closing reader fails the pipe.
check_hardening() {  # PROGRAM_PATH
  local name=${1##*/}
  readelf -h "$1" | grep 'Type: *DYN' >/dev/null || fail "$name is not position-independent"
  readelf -l "$1" | grep GNU_RELRO >/dev/null || fail "$name has no read-only relocations (relro)"
  readelf -d "$1" | grep -E 'FLAGS.*(BIND_NOW| NOW)' >/dev/null || fail "$name is not bound now"
  readelf --dyn-syms -W "$1" >"$work/symbols"
  grep ' __stack_chk_fail@' "$work/symbols" >/dev/null || fail "$name has no stack protector"
  grep -E ' __[a-z0-9_]+_chk@' "$work/symbols" | grep -v __stack_chk_fail >/dev/null ||
    fail "$name calls no fortified function"
  readelf -S "$1" | grep '\.debug_info' >/dev/null && fail "$name is not stripped"
  return 0
}

check_tools_libraries() {
  local program library
  for program in zelvan-cli zelvan-sim; do
    while read -r library; do
      [[ $tools_libraries == *" $library "* ]] || fail "$program needs $library"
    done < <(readelf -d "$work/root/usr/bin/$program" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
  done
}

# No display, no platform chosen and no runtime folder: nothing but the
# answer may be printed.
run() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM -u XDG_RUNTIME_DIR "$@" </dev/null 2>&1; }

check_answers() {
  local program path out
  for program in zelvan zelvan-cli zelvan-sim; do
    path=$work/root/usr/bin/$program
    check_hardening "$path"
    out=$(run "$path" --version) || fail "$program --version exited $?"
    [ "$out" = "$program $version" ] || fail "$program --version printed: $out"
    out=$(run "$path" --help) || fail "$program --help exited $?"
    [[ ${out,,} == "usage: "* && $out == *"$program"* && $out == *--version* ]] || fail "$program --help printed: $out"
  done
  # The window's other answers on a terminal: ARGUMENTS|EXIT|OUTPUT (a glob).
  local cases=(
    "-platform xcb --version|0|zelvan $version"
    "--style=fusion -v|0|zelvan $version"
    "--help-all|0|Usage: *--platform*"
    "--bogus|1|zelvan: Unknown option 'bogus'."
    "--port|1|zelvan: Missing value after '--port'."
    "--lang fr|2|zelvan: --lang takes en or zh"
  )
  local entry arguments status glob code
  for entry in "${cases[@]}"; do
    IFS='|' read -r arguments status glob <<<"$entry"
    code=0
    # shellcheck disable=SC2086  # the arguments are words
    out=$(run "$work/root/usr/bin/zelvan" $arguments) || code=$?
    # shellcheck disable=SC2053  # the output is matched against a glob
    [[ $code == "$status" && $out == $glob ]] || fail "zelvan $arguments exited $code, printed: $out"
  done
}

check_documents() {
  # sed, not head: under pipefail an early-closing reader fails the pipe.
  first_line() { zcat "$1" | sed -n 1p; }
  local page package entry
  for page in zelvan zelvan-cli zelvan-sim; do
    entry=$(first_line "$work/root/usr/share/man/man1/$page.1.gz")
    [[ $entry == ".TH ${page^^} 1"* ]] || fail "$page.1.gz is not the manual page: $entry"
  done
  for package in zelvan zelvan-tools; do
    entry=$(first_line "$work/root/usr/share/doc/$package/changelog.gz")
    [[ $entry == "zelvan ($version) "* ]] || fail "$package: changelog does not start at version $version: $entry"
  done
  grep -qx 'Categories=Development;Electronics;' "$work/root/usr/share/applications/zelvan.desktop" ||
    fail "desktop entry categories"
  # The plan guide and the plans it names, as in the sources, where the
  # manual sends the reader.
  local plans=/usr/share/doc/zelvan-tools/plans plan
  zcat "$work/root$plans/README.md.gz" | cmp -s - "$source/docs/plans/README.md" || fail "$plans/README.md.gz"
  for plan in presence end-of-line soak; do
    grep -q "\`$plan.toml\`" "$source/docs/plans/README.md" || fail "the plan guide does not name $plan.toml"
    cmp -s "$work/root$plans/$plan.toml" "$source/docs/plans/$plan.toml" || fail "$plans/$plan.toml"
  done
  zcat "$work/root/usr/share/man/man1/zelvan-cli.1.gz" | grep -F "${plans//-/\\-}/README.md.gz" >/dev/null ||
    fail "zelvan-cli(1) does not point at $plans"
}

# The service unit: what it runs and how it is confined, and systemd's own
# reading of it. systemd-analyze verify wants the programs a unit starts to
# exist, and /usr/bin/zelvan-cli is not installed here: it reads a copy that
# starts the unpacked program instead, the rest of the file unchanged, and
# finds the manual page it names in the unpacked tree. A key it does not
# know or a value it cannot parse is only a warning to it: any output fails.
check_service() {
  local unit=$work/root/usr/lib/systemd/system/zelvan-poll@.service out
  local exec='ExecStart=/usr/bin/zelvan-cli --config /etc/zelvan/%i.toml --quiet poll --reconnect'
  grep -qxF "$exec" "$unit" || fail "zelvan-poll@.service does not run: $exec"
  for setting in SupplementaryGroups=dialout DynamicUser=yes ProtectSystem=strict NoNewPrivileges=yes \
                 PrivateTmp=yes StateDirectory=zelvan/%i Restart=on-failure SuccessExitStatus=143 \
                 WantedBy=multi-user.target; do
    grep -qx "$setting" "$unit" || fail "zelvan-poll@.service lacks $setting"
  done
  if command -v systemd-analyze >/dev/null; then
    mkdir -p "$work/units"
    sed "s|^ExecStart=/usr/bin/zelvan-cli |ExecStart=$work/root/usr/bin/zelvan-cli |" "$unit" \
      >"$work/units/zelvan-poll@.service"
    out=$(MANPATH=$work/root/usr/share/man systemd-analyze verify "$work/units/zelvan-poll@.service" 2>&1) ||
      fail "systemd-analyze verify failed: $out"
    [ -z "$out" ] || fail "systemd-analyze verify is not clean: $out"
    # Its own rating of the confinement, 0 (tight) to 10: the unit stays at
    # 2.5 or below (1.9 now; a setting lost would raise it).
    systemd-analyze security --offline=yes --threshold=25 "$work/units/zelvan-poll@.service" >"$work/security.txt" 2>&1 ||
      fail "systemd-analyze security rates zelvan-poll@.service above 2.5: $(tail -1 "$work/security.txt")"
  else
    fail "systemd-analyze is not installed (systemd)"
  fi
}

# The completion files load in bash and each registers its program.
check_completion() {
  local name file
  for name in zelvan zelvan-cli zelvan-sim; do
    file=$work/root/usr/share/bash-completion/completions/$name
    bash -c "source '$file' && complete -p '$name'" >/dev/null 2>&1 || fail "the completion for $name does not load"
  done
}

check_contents zelvan-tools
check_contents zelvan
check_depends
# Both in one tree, as installed together.
dpkg-deb -x "${deb[zelvan-tools]}" "$work/root"
dpkg-deb -x "${deb[zelvan]}" "$work/root"
check_tools_libraries
check_answers
check_documents
check_service
check_completion

# The same check as scripts/package.sh, where lintian is installed, with the
# informational tags too, as the hardening ones are.
if command -v lintian >/dev/null; then
  lintian --display-info --fail-on error "${deb[@]}" >"$work/lintian.txt" 2>&1 ||
    { cat "$work/lintian.txt" >&2; fail "lintian reports errors"; }
  grep -E '^[EWI]: .*: hardening-' "$work/lintian.txt" >&2 && fail "lintian reports missing hardening"
fi

[ "$failures" -eq 0 ] || { echo "$failures check(s) failed" >&2; exit 1; }
echo "packages zelvan-tools and zelvan $version checked"
