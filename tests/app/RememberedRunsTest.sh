#!/usr/bin/env bash
# Runs the built console three times on its own X server, with real X input
# from outside (xdotool), in a settings folder of its own, as a user would:
#  1. in English (--lang en), opens the simulator's port and ticks 快速应答;
#  2. with no option: English again, 快速应答 ticked, the port box shows COM1
#     and lists that port; picked from the open list by keys, it opens;
#  3. over a settings file that holds no text: a note on stderr, the
#     defaults, the file replaced at exit.
# Each run is ended by Escape, as a user ends it, and must end well.
# With ZELVAN_SCREENSHOTS naming a folder, screenshots of the runs go there.
# Usage: RememberedRunsTest.sh ZELVAN ZELVAN_SIM
set -euo pipefail

zelvan=$1
sim=$2
source "$(dirname "$0")/../support/XTestSupport.sh"
shots=${ZELVAN_SCREENSHOTS:-}
shot() { [ -z "$shots" ] || import -window root "$shots/$1.png"; }

start_xvfb 1600x1000

"$sim" >"$work/sim.out" 2>"$work/sim.err" &
pids+=($!)
wait_for "zelvan-sim to name its port" has_text "$work/sim.out"
port=$(head -n 1 "$work/sim.out")

export XDG_CONFIG_HOME=$work/config
settings=$XDG_CONFIG_HOME/zelvan/zelvan.conf

# --- what the program shows (see UiStateDump) ---

control() { awk -v n="$1" '$1 == "control" && $2 == "ZelvanDlg" && $3 == n' "$dump" 2>/dev/null; }
shown() { grep -q '^window ZelvanDlg ' "$dump" 2>/dev/null; }
field() { control "$1" | tr ' ' '\n' | grep "^$2=" | cut -d= -f2; }
is() { [ "$(field "$1" "$2")" = "$3" ]; }
text_is() { [ "$(control "$1" | cut -d' ' -f12-)" = "$2" ]; }
# The open list of a box is a window of its own.
list_open() { grep -q '^window QComboBoxPrivateContainer ' "$dump" 2>/dev/null; }
list_closed() { ! list_open; }
# The port box's items, one a line.
items() { awk '$1 == "items" && $2 == "ZelvanDlg" && $3 == "1005"' "$dump" | cut -d' ' -f4- | tr '|' '\n'; }

click() {
  local x y w h
  read -r _ _ _ _ x y w h _ <<<"$(control "$1")"
  [ -n "$h" ] || fail "no control $1"
  xdotool mousemove --sync $((x + w / 2)) $((y + h / 2)) click 1
}

start() {
  rm -f "$dump"
  ZELVAN_UI_DUMP=$dump QT_QPA_PLATFORM=xcb QT_ACCESSIBILITY=0 "$zelvan" "$@" >"$work/zelvan.out" 2>"$work/zelvan.err" &
  zelvan_pid=$!
  pids+=($zelvan_pid)
  wait_for "the console" shown
}

# Escape with the console's send log in focus, as a user closes it.
end_run() {
  click 1017
  wait_for "the send log to take the focus" is 1017 focus 1
  xdotool key Escape
  local status=0
  wait "$zelvan_pid" || status=$?
  [ "$status" -eq 0 ] || fail "the program ended with status $status"
}

# --- 1. a first run: English, the port opened, fast mode on ---

start --lang en --port "$port"
click 1007
wait_for "the port to open" text_is 1007 "Close port"
click 2003
wait_for "快速应答 to be ticked" is 2003 checked 1
shot remembered-1-first-run
end_run
[ -s "$settings" ] || fail "nothing saved in $settings"

# --- 2. the next run: as left, and the port box as the template starts it ---

start
wait_for "the console in English, as --lang left it" text_is 1007 "Open port"
is 2003 checked 1 || fail "快速应答 not ticked as left"
text_is 1005 "COM1" || fail "the port box does not show COM1"
[ "$(items | head -n 9 | tr '\n' ' ')" = "COM1 COM2 COM3 COM4 COM5 COM6 COM7 COM8 COM9 " ] ||
  fail "COM1..COM9 are not first in the port box"
[ "$(items | sed -n 10p)" = "$port" ] || fail "the port opened last run is not after COM9"
# Picked from the open list: F4 opens it on COM1, nine steps down is the port.
click 1005
wait_for "the port box to take the focus" is 1005 focus 1
xdotool key F4
wait_for "the port list to open" list_open
shot remembered-2-port-list
xdotool key Down Down Down Down Down Down Down Down Down Return
wait_for "the port list to close" list_closed
wait_for "the remembered port picked" text_is 1005 "$port"
click 1007
wait_for "the remembered port to open" text_is 1007 "Close port"
shot remembered-2-port-open
end_run

# --- 3. a settings file that is none: a note, the defaults, then a good file ---

head -c 2048 /dev/zero | tr '\0' '\377' >"$settings"  # no text at all
start
grep -q "is not a settings file" "$work/zelvan.err" || fail "no note on stderr about the broken file"
wait_for "the console in Chinese, the locale's default" text_is 1007 "打开串口"
is 2003 checked 0 || fail "快速应答 ticked from a broken file"
[ -z "$(items | grep -Fx "$port")" ] || fail "a port listed from a broken file"
shot remembered-3-broken-file
end_run
grep -q '^\[console\]' "$settings" || fail "the broken file was not replaced at exit"

echo PASS
