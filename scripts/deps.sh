#!/usr/bin/env bash
# Installs what building, testing and running Zelvan needs, where missing.
# Sourced by demo.sh, test.sh and package.sh.
zelvan_packages=(
  g++ cmake ninja-build pkg-config
  libgtest-dev libgmock-dev
  clang libclang-rt-dev
  qt6-base-dev qt6-base-dev-tools libgl-dev qt6-translations-l10n qt6-l10n-tools
  fonts-arphic-uming fonts-dejavu-core  # the CJK face; the English windows' Latin face
  xvfb xauth
  libtomlplusplus-dev  # test plans in TOML
  libxml2-dev libxml2-utils  # the tests read the JUnit report with an XML parser
  libmosquitto-dev mosquitto mosquitto-clients openssl  # publishing to a broker; its tests
  ser2net  # the network ports' tests: a real serial device server
  prometheus  # the metrics endpoint's test: a real Prometheus server scrapes the CLI
  xdotool openbox x11-utils  # the real-input test: X input from outside, a window manager, xprop/xwininfo
  dpkg-dev file lintian  # the Debian package: cpack's shlibdeps and the check
)

# Only for scripts/package-check-chroot.sh, which is run by hand: a bare
# Debian root to install the packages in.
zelvan_chroot_packages=(debootstrap)

# Usage: zelvan_install_deps [MORE_PACKAGE...]
zelvan_install_deps() {
  local missing=()
  for p in "${zelvan_packages[@]}" "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo apt-get update -qq
  # The test servers (prometheus, mosquitto, ser2net) are wanted for their
  # programs only, which the tests start on their own ports: no daemon is
  # started at install (a policy-rc.d of ours, unless the machine has one),
  # and the Prometheus server is disabled where systemd runs.
  local policy=/usr/sbin/policy-rc.d ours=""
  if [ ! -e "$policy" ]; then
    printf '#!/bin/sh\nexit 101\n' | $sudo tee "$policy" >/dev/null && $sudo chmod 755 "$policy" && ours=1
  fi
  local status=0
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" || status=$?
  [ -n "$ours" ] && $sudo rm -f "$policy"
  if [ -d /run/systemd/system ] && [[ " ${missing[*]} " == *" prometheus "* ]]; then
    $sudo systemctl disable --now prometheus.service
  fi
  return $status
}
