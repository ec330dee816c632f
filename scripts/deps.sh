#!/usr/bin/env bash
# What Zelvan needs from Debian, in three lists, and the function that
# installs what is missing of them. Sourced by demo.sh (the first list),
# test.sh (all three: the suite checks the packages too) and package.sh
# (the first and the last). Run as root, it installs what one of them needs:
# Usage: scripts/deps.sh demo|test|package

# Building the three programs and running the demo: the window and the CLI.
zelvan_demo_packages=(
  g++ cmake ninja-build pkg-config
  qt6-base-dev qt6-l10n-tools  # Qt 6 Widgets with moc and rcc; lrelease for the English texts
  qt6-translations-l10n  # Qt's own Chinese texts
  fonts-arphic-uming fonts-dejavu-core  # the CJK face; the English windows' Latin face
  libtomlplusplus-dev  # test plans in TOML
  libmosquitto-dev  # publishing to a broker
)

# The tests and the benchmarks, on top of the first list.
zelvan_test_packages=(
  libgtest-dev libgmock-dev
  clang libclang-rt-dev  # the fuzzer (CI)
  xvfb xauth  # X servers of the tests' own
  libxml2-dev libxml2-utils  # the tests read the JUnit report with an XML parser
  mosquitto mosquitto-clients openssl  # a real broker, with TLS, for the publishing tests
  ser2net  # the network ports' tests: a real serial device server
  prometheus  # the metrics endpoint's test: a real Prometheus server scrapes the CLI
  xdotool openbox x11-utils  # the real-input test: X input from outside, a window manager, xprop/xwininfo
  imagemagick  # import: the screenshots in docs/screenshots
)

# The Debian packages, on top of the first list: the hardening flags,
# cpack's shlibdeps and the check.
zelvan_package_packages=(dpkg-dev file lintian)

# Only for scripts/package-check-chroot.sh, which is run by hand: a bare
# Debian root to install the packages in.
zelvan_chroot_packages=(debootstrap)

# Daemons the tests need for their programs only: the tests start each on
# a free loopback port with a configuration of their own.
zelvan_test_daemons=(mosquitto ser2net prometheus)

# Usage: zelvan_install_deps PACKAGE...
zelvan_install_deps() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  local root=()
  if [ "$(id -u)" -ne 0 ]; then
    command -v sudo >/dev/null ||
      { echo "Missing: ${missing[*]}. Install them once as root: su -c 'scripts/deps.sh ${ZELVAN_DEPS_LISTS:-test}'" >&2
        return 1; }
    root=(sudo)
  fi
  echo "Installing: ${missing[*]}"
  "${root[@]}" apt-get update -qq
  # Of the test daemons, those this run installs: one the machine had
  # before is its owner's to run.
  local daemons=() d
  for d in "${zelvan_test_daemons[@]}"; do
    [[ " ${missing[*]} " == *" $d "* ]] && daemons+=("$d")
  done
  # While apt runs, a policy-rc.d (where none is there already) keeps them
  # from being started.
  local policy=/usr/sbin/policy-rc.d own_policy=0 code=0
  if [ ${#daemons[@]} -gt 0 ] && [ ! -e "$policy" ]; then
    printf '#!/bin/sh\n# Left by Zelvan'\''s scripts/deps.sh while apt runs.\ncase "$1" in %s) exit 101 ;; esac\nexit 0\n' \
      "$(IFS='|'; echo "${daemons[*]}")" | "${root[@]}" tee "$policy" >/dev/null
    "${root[@]}" chmod 755 "$policy"
    own_policy=1
  fi
  "${root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" ||
    code=$?
  [ "$own_policy" -eq 0 ] || "${root[@]}" rm -f "$policy"
  [ "$code" -eq 0 ] || return "$code"
  [ ${#daemons[@]} -eq 0 ] || zelvan_quiet_daemons "${root[@]}" -- "${daemons[@]}"
}

# Disables the services of DAEMON... (and stops them, where systemd runs);
# ser2net's example configuration, which serves /dev/ttyS0 and /dev/ttyS1
# on localhost ports 2000, 2001, 3000 and 3001, becomes one that serves
# nothing. Says so once.
# Usage: zelvan_quiet_daemons [sudo] -- DAEMON...
zelvan_quiet_daemons() {
  local root=() d
  while [ "$1" != -- ]; do root+=("$1"); shift; done
  shift
  for d in "$@"; do
    if command -v systemctl >/dev/null; then
      if [ -d /run/systemd/system ]; then
        "${root[@]}" systemctl disable --now --quiet "$d.service" 2>/dev/null || true
      else
        "${root[@]}" systemctl disable --quiet "$d.service" 2>/dev/null || true
      fi
    fi
    # The System V links too, for an init that reads them.
    if [ -e "/etc/init.d/$d" ] && command -v update-rc.d >/dev/null; then
      "${root[@]}" update-rc.d "$d" disable >/dev/null 2>&1 || true
    fi
  done
  local note="$*: installed for the tests, which start them with their own configuration: their services are disabled and not running"
  if [[ " $* " == *" ser2net "* ]]; then
    printf '%s\n' "# Emptied by Zelvan's scripts/deps.sh: this ser2net serves no port; Zelvan's" \
      "# tests start ser2net with a configuration of their own." | "${root[@]}" tee /etc/ser2net.yaml >/dev/null
    note+=", and /etc/ser2net.yaml serves no port"
  fi
  echo "$note"
}

# Each script's lists.
zelvan_lists_of() {  # demo|test|package
  case "$1" in
    demo) echo zelvan_demo_packages ;;
    test) echo zelvan_demo_packages zelvan_test_packages zelvan_package_packages ;;
    package) echo zelvan_demo_packages zelvan_package_packages ;;
    *) return 1 ;;
  esac
}

# Usage: zelvan_install_lists demo|test|package
zelvan_install_lists() {
  local lists list packages=()
  lists=$(zelvan_lists_of "$1") || { echo "usage: scripts/deps.sh demo|test|package" >&2; return 2; }
  for list in $lists; do
    local -n names=$list
    packages+=("${names[@]}")
    unset -n names
  done
  ZELVAN_DEPS_LISTS=$1 zelvan_install_deps "${packages[@]}"
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  set -euo pipefail
  zelvan_install_lists "${1:-}"
fi
