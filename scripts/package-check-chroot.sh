#!/usr/bin/env bash
# Installs the Debian packages the way a user does (apt install ./*.deb) in
# clean Debian 12 roots made with debootstrap --variant=minbase: zelvan-tools
# alone in one, both packages in another. Reports what each pulls in, and
# fails if zelvan-tools pulls in anything of X, Qt, GTK or OpenGL, or if a
# program does not run there: a poll of a simulated unit with the tools, the
# window started on Qt's offscreen platform with zelvan, with and without
# the Recommends of what it depends on.
# Then, in a root of its own, runs the sources' scripts/demo.sh as a new
# user would and reports what it pulls in (packages, installed size,
# download); then scripts/test.sh there, after which no daemon the tests
# use may be left enabled, running or listening, nor ser2net configured to
# serve a port (listening TCP sockets, `ss -ltn`, before and after).
#
# Slow (ten minutes or more: the demo and the tests build in the root) and
# needs the Debian package mirror and root, so it is not part of the test
# suite; run it by hand after a change to the packaging or scripts/deps.sh.
# Usage: scripts/package-check-chroot.sh [MIRROR [CTEST_ARGUMENT...]]
#   MIRROR: default the Debian 12 mirror apt uses on this machine.
#   CTEST_ARGUMENT: what scripts/test.sh passes to ctest there (default:
#   every test; "-L mqtt" starts and stops the broker in a minute).
# Builds the packages with scripts/package.sh first. Keeps the bare root in
# build/chroot/ for the next run and writes the report to
# build/chroot/report.txt.
set -euo pipefail
cd "$(dirname "$0")/.."
[ "$(id -u)" -eq 0 ] || { echo "package-check-chroot: needs root (debootstrap, chroot, mount)" >&2; exit 2; }
source scripts/deps.sh
zelvan_install_deps "${zelvan_chroot_packages[@]}"

# The mirror apt reads here for bookworm (deb822 or one-line sources).
default_mirror() {
  local uri
  uri=$(awk '/^$/ {u = ""} /^URIs:/ {u = $2} /^Suites:/ && / bookworm( |$)/ && u != "" {print u; exit}' \
          /etc/apt/sources.list.d/*.sources 2>/dev/null || true)
  [ -n "$uri" ] || uri=$(sed -n 's/^deb \(\[[^]]*\] \)\?\([^ ]*\) bookworm .*/\2/p' /etc/apt/sources.list 2>/dev/null |
                           sed -n 1p || true)
  echo "${uri:-http://deb.debian.org/debian}"
}
mirror=${1:-$(default_mirror)}
ctest_arguments=("${@:2}")

scripts/package.sh >/dev/null
version=$(sed -n 's/^set(CPACK_PACKAGE_VERSION "\(.*\)")$/\1/p' build/default/CPackConfig.cmake)
arch=$(dpkg --print-architecture)
tools_deb=build/default/zelvan-tools_${version}_${arch}.deb
window_deb=build/default/zelvan_${version}_${arch}.deb

cache=build/chroot
mkdir -p "$cache"
base=$cache/bookworm-minbase-$arch.tar
work=$(mktemp -d -p "$cache")
roots=()
cleanup() {
  local root
  for root in "${roots[@]}"; do
    umount "$root/dev/pts" "$root/proc" 2>/dev/null || true
  done
  # Never across a mount that is still there.
  rm -rf --one-file-system "$work"
}
trap cleanup EXIT

if [ ! -f "$base" ]; then
  echo "debootstrap --variant=minbase bookworm from $mirror (once; kept in $base)"
  debootstrap --variant=minbase bookworm "$work/base" "$mirror" >"$work/debootstrap.log" 2>&1 ||
    { tail -20 "$work/debootstrap.log" >&2; exit 1; }
  tar -C "$work/base" -cf "$base.part" . && mv "$base.part" "$base"
  rm -rf --one-file-system "$work/base"
fi

# A fresh root from the bare one, with the mirror's name resolving as here,
# /proc, and its own pseudo-terminals for the simulated unit.
new_root() {  # ROOT
  local root=$1
  mkdir "$root"
  tar -C "$root" -xf "$base"
  cp /etc/resolv.conf /etc/hosts "$root/etc/"
  roots+=("$root")
  mount -t proc proc "$root/proc"
  mount -t devpts -o newinstance,ptmxmode=0666,mode=0620 devpts "$root/dev/pts"
  ln -sf pts/ptmx "$root/dev/ptmx"
  chroot "$root" apt-get update -qq
}

installed() { chroot "$1" dpkg-query -W -f '${Package}\n' | sort; }

# Installs the packages in ROOT as a user would (with their Recommends, as
# apt's default is, or without) and writes the packages that came with
# them, with their installed sizes, to OUT.
install_in() {  # ROOT OUT --with-recommends|--no-install-recommends DEB...
  local root=$1 out=$2 recommends=$3 deb names=()
  shift 3
  [ "$recommends" = --with-recommends ] && recommends=--install-recommends
  installed "$root" >"$out.before"
  for deb in "$@"; do
    cp "$deb" "$root/tmp/"
    names+=("/tmp/$(basename "$deb")")
  done
  chroot "$root" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$recommends" "${names[@]}" >"$out.log" 2>&1 ||
    { tail -20 "$out.log" >&2; return 1; }
  installed "$root" | comm -13 "$out.before" - >"$out.names"
  xargs -r chroot "$root" dpkg-query -W -f '${Package} ${Installed-Size}\n' <"$out.names" >"$out"
}

# One line for the report: how many packages and how many MiB, then the names.
summary() {  # OUT
  awk '{n++; kib += $2; names = names " " $1} END {printf "%d packages, %.1f MiB installed:%s\n", n, kib / 1024, names}' "$1"
}

# The simulated unit in ROOT answers one poll cycle of the CLI there.
poll_in() {  # ROOT
  local root=$1 port code=0
  coproc SIM { exec chroot "$root" /usr/bin/zelvan-sim; }
  local sim_pid=$SIM_PID
  read -r -t 30 -u "${SIM[0]}" port || { echo "zelvan-sim printed no port" >&2; kill "$sim_pid"; return 1; }
  chroot "$root" zelvan-cli --port "$port" poll --cycles 1 >"$work/poll.log" 2>&1 || code=$?
  kill "$sim_pid"
  wait "$sim_pid" || true
  [ "$code" -eq 0 ] || { cat "$work/poll.log" >&2; echo "zelvan-cli poll exited $code" >&2; return 1; }
}

# The window in ROOT on the offscreen platform: up once it describes its
# console (ZELVAN_UI_DUMP), then ended by its pid.
window_in() {  # ROOT
  local root=$1 pid tries=0
  chroot "$root" env QT_QPA_PLATFORM=offscreen ZELVAN_UI_DUMP=/tmp/ui.txt zelvan >"$work/window.log" 2>&1 &
  pid=$!
  until grep -q '^window ZelvanDlg ' "$root/tmp/ui.txt" 2>/dev/null; do
    kill -0 "$pid" 2>/dev/null || { cat "$work/window.log" >&2; echo "zelvan ended before its window was up" >&2; return 1; }
    tries=$((tries + 1))
    [ "$tries" -le 300 ] || { kill "$pid"; echo "zelvan's window did not come up in 30 s" >&2; return 1; }
    sleep 0.1
  done
  kill "$pid"
  wait "$pid" || true
}

failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# The sources as they are here (tracked files, with their changes), in ROOT/src.
copy_sources() {  # ROOT
  mkdir "$1/src"
  git ls-files -z | tar --null -T - -cf - | tar -C "$1/src" -xf -
}

# The processes whose root is ROOT, one "PID NAME" a line.
processes_in() {  # ROOT
  local root proc
  root=$(readlink -f "$1")
  for proc in /proc/[0-9]*; do
    [ "$(readlink "$proc/root" 2>/dev/null)" = "$root" ] && echo "${proc#/proc/} $(cat "$proc/comm" 2>/dev/null)"
  done
  return 0
}

# What of the test daemons would start with ROOT's system: their systemd
# links and System V start links, and a ser2net configuration that serves.
daemons_enabled_in() {  # ROOT
  local root=$1 d
  for d in "${zelvan_test_daemons[@]}"; do
    ls "$root"/etc/systemd/system/*.wants/"$d".service "$root"/etc/rc[2-5].d/S[0-9][0-9]"$d" 2>/dev/null || true
  done
  grep -E '^ *(connection|accepter):' "$root/etc/ser2net.yaml" 2>/dev/null | sed 's|^|/etc/ser2net.yaml: |' || true
}

listening() { ss -ltnH | awk '{print $4}' | sort -u; }

# scripts/demo.sh in a fresh root, then scripts/test.sh there.
demo_root=$work/root-demo
new_root "$demo_root"
copy_sources "$demo_root"
chroot "$demo_root" apt-get clean
installed "$demo_root" >"$work/demo.before"
if chroot "$demo_root" env -u DISPLAY -u WAYLAND_DISPLAY CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-6}" \
     bash -c 'cd /src && scripts/demo.sh' >"$work/demo.log" 2>&1; then
  grep -q '^{"result": 0, ' "$work/demo.log" || fail "scripts/demo.sh printed no report of a good poll"
else
  tail -20 "$work/demo.log" >&2
  fail "scripts/demo.sh in the bare root"
fi
installed "$demo_root" | comm -13 "$work/demo.before" - >"$work/demo.names"
xargs -r chroot "$demo_root" dpkg-query -W -f '${Package} ${Installed-Size}\n' <"$work/demo.names" >"$work/demo.pulled"
demo_download=$(find "$demo_root/var/cache/apt/archives" -name '*.deb' -printf '%s\n' | awk '{b += $1} END {printf "%.1f", b / 1048576}')
grep -E '^(clang|lintian|xvfb|xdotool|openbox|mosquitto|ser2net|libgtest-dev|dpkg-dev) ' "$work/demo.pulled" >&2 &&
  fail "scripts/demo.sh pulls in the above test or packaging tools"

listening >"$work/listening.before"
code=0
chroot "$demo_root" env -u DISPLAY -u WAYLAND_DISPLAY CMAKE_BUILD_PARALLEL_LEVEL="${CMAKE_BUILD_PARALLEL_LEVEL:-6}" \
  bash -c 'cd /src && scripts/test.sh "$@"' test.sh "${ctest_arguments[@]}" >"$work/test.log" 2>&1 || code=$?
[ "$code" -eq 0 ] || { tail -30 "$work/test.log" >&2; fail "scripts/test.sh ${ctest_arguments[*]} exited $code in the root"; }
listening >"$work/listening.after"
daemon_note=$(grep -m1 'installed for the tests' "$work/test.log" || true)
[ -n "$daemon_note" ] || fail "scripts/test.sh did not say what it did with the daemons"
left=$(processes_in "$demo_root")
[ -z "$left" ] || fail "left running in the root after scripts/test.sh: $left"
enabled=$(daemons_enabled_in "$demo_root")
[ -z "$enabled" ] || fail "left enabled or serving in the root after scripts/test.sh: $enabled"
new_listeners=$(comm -13 "$work/listening.before" "$work/listening.after" | tr '\n' ' ')

tools_root=$work/root-tools
new_root "$tools_root"
install_in "$tools_root" "$work/tools.pulled" --with-recommends "$tools_deb"
# Anything of a display: X, Wayland, Qt, GTK, OpenGL, fonts.
if grep -E '^(libx|x11-|xkb|libwayland|libqt|qt6-|libgtk|gtk|libgl|libegl|libgbm|mesa|libdrm|fontconfig|libfontconfig|fonts-)' \
     "$work/tools.pulled"; then
  fail "zelvan-tools pulls in the above"
fi
for program in zelvan-cli zelvan-sim; do
  [ "$(chroot "$tools_root" "$program" --version)" = "$program $version" ] || fail "$program --version in the bare root"
done
poll_in "$tools_root" || fail "a poll with the tools in the bare root"

window_root=$work/root-window
new_root "$window_root"
install_in "$window_root" "$work/window.pulled" --with-recommends "$tools_deb" "$window_deb"
out=$(chroot "$window_root" env -u DISPLAY -u XDG_RUNTIME_DIR zelvan --version 2>&1)
[ "$out" = "zelvan $version" ] || fail "zelvan --version in the bare root printed: $out"
window_in "$window_root" || fail "the window in the bare root"

# What the window strictly needs: its Depends alone must bring it up.
bare_window_root=$work/root-window-bare
new_root "$bare_window_root"
install_in "$bare_window_root" "$work/window-bare.pulled" --no-install-recommends "$tools_deb" "$window_deb"
window_in "$bare_window_root" || fail "the window in the bare root, without Recommends"

{
  echo "Debian $(cat "$tools_root/etc/debian_version") minbase from $mirror, $(date -u +%F):"
  echo "apt install ./$(basename "$tools_deb"): $(summary "$work/tools.pulled")"
  echo "apt install ./$(basename "$tools_deb") ./$(basename "$window_deb"): $(summary "$work/window.pulled")"
  echo "the same with --no-install-recommends: $(summary "$work/window-bare.pulled")"
  echo "scripts/demo.sh: ${demo_download} MiB downloaded, $(summary "$work/demo.pulled")"
  echo "scripts/test.sh ${ctest_arguments[*]}: $(grep -E '^[0-9]+% tests passed' "$work/test.log" || echo 'no ctest summary')"
  echo "  $daemon_note"
  echo "  after it: enabled: ${enabled:-none}; running in the root: ${left:-nothing}"
  echo "  listening (ss -ltn) before: $(wc -l <"$work/listening.before") sockets, after: $(wc -l <"$work/listening.after");" \
    "new after: ${new_listeners:-none} (the machine's, as the root shares its network: none is the root's)"
} | tee "$cache/report.txt"
[ "$failures" -eq 0 ] || { echo "$failures check(s) failed" >&2; exit 1; }
echo "both packages install and run in a bare Debian 12 root"
