#!/usr/bin/env bash
# Makes the pictures in docs/screenshots: each window alone in both
# languages, drawn by the tests that show it (ZELVAN_SCREENSHOT_DIR; the
# statistics window from the X server, below), and
# all windows together on a 1920x1200 screen under Openbox, polling a
# --drift --pace unit, in Chinese and in English, each window opened by a
# click on its button (real X input) where the console leaves it room.
# Usage: scripts/screenshots.sh   (after a build of the default preset)
set -euo pipefail
cd "$(dirname "$0")/.."
out=$PWD/docs/screenshots
bin=$PWD/build/default

ZELVAN_SCREENSHOT_DIR=$out QT_QPA_PLATFORM=offscreen ctest --preset default -j4 \
  -R '^(ui|app)_(AlarmCheckDlg|ConsoleWindows|DataMonitDlg|EnglishWindows|OutPutControlDlg|ParameterSetDlg|PlanDlg|VersionDlg|ZelvanDlg|ZelvanDlgInsights)Test$' >/dev/null

source tests/support/XTestSupport.sh
start_xvfb 1920x1200
openbox --sm-disable >"$work/openbox.log" 2>&1 &
pids+=($!)
wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
wait_for "openbox to manage the screen" wm_ready
"$bin/tools/zelvan-sim" --drift --pace >"$work/sim.out" 2>"$work/sim.err" &
pids+=($!)
wait_for "zelvan-sim to name its port" has_text "$work/sim.out"
port=$(head -n 1 "$work/sim.out")

control() { awk -v w="$1" -v n="$2" '$1 == "control" && $2 == w && $3 == n' "$dump" 2>/dev/null; }
shown() { awk -v w="$1" '$1 == "window" && $2 == w' "$dump" 2>/dev/null | grep -q .; }
enabled() { control ZelvanDlg "$1" | grep -q ' enabled=1 '; }
click() {
  local x y w h
  read -r _ _ _ _ x y w h _ <<<"$(control ZelvanDlg "$1")"
  [ -n "$h" ] || fail "no control $1"
  xdotool mousemove --sync $((x + w / 2)) $((y + h / 2)) click 1
}

for lang in zh en; do
  rm -f "$dump"
  XDG_CONFIG_HOME=$work/config-$lang ZELVAN_UI_DUMP=$dump QT_QPA_PLATFORM=xcb QT_ACCESSIBILITY=0 \
    "$bin/src/app/zelvan" --lang "$lang" --port "$port" >"$work/zelvan.out" 2>"$work/zelvan.err" &
  zelvan_pid=$!
  pids+=($zelvan_pid)
  wait_for "the console" shown ZelvanDlg
  sleep 1  # mapped and framed
  click 1007
  wait_for "the port to open" enabled 1016
  click 1016
  for button in 1000:DataMonitDlg 1001:AlarmCheckDlg 2001:TrendDlg 2002:StatsDetailDlg 2008:PlanDlg; do
    click "${button%%:*}"
    wait_for "${button##*:}" shown "${button##*:}"
    sleep 0.5
  done
  sleep 20  # some polling to show
  import -window root "$out/all-windows-$lang.png"
  # The statistics window alone, as wide as a 1920-wide screen lets it be
  # (the tests' screen is narrower): brought to the front and taken.
  title=通讯统计详情 file=stats.png
  [ "$lang" = zh ] || title="Communication statistics details" file=stats-en.png
  id=$(xdotool search --all --onlyvisible --pid "$zelvan_pid" --name "^$title\$" | head -n 1)
  xdotool windowactivate --sync "$id"
  sleep 0.5
  import -window "$id" "$out/$file"
  kill "$zelvan_pid"
  wait "$zelvan_pid" 2>/dev/null || true
done
echo "screenshots in $out"
