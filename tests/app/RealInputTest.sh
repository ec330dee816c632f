#!/usr/bin/env bash
# Drives the built console as a person would: real X input from outside the
# program (xdotool, through XTest) on its own X server, with or without a
# window manager. Opens the port on the simulator, opens each modeless
# window and uses one of its controls, does the same while 参数设置 holds the
# console, closes windows by close box or Escape, and checks each effect in
# what the program says its windows show (ZELVAN_UI_DUMP). Also: the modal
# windows have a fixed size (and no maximise under the window manager); a
# key that would end the program while polling asks first; with every
# window open, none covers a control of the console (read from the X
# server); Enter on 继续 answers a plan's prompt.
# Usage: RealInputTest.sh ZELVAN ZELVAN_SIM [--wm]
set -euo pipefail

zelvan=$1
sim=$2
wm=${3:-}
source "$(dirname "$0")/../support/XTestSupport.sh"

# --- the X server, the window manager, the simulator, the console ---

start_xvfb 1920x1200

if [ "$wm" = "--wm" ]; then
  openbox --sm-disable >"$work/openbox.log" 2>&1 &
  pids+=($!)
  wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
  wait_for "openbox to manage the screen" wm_ready
fi

# A settings folder of its own, empty: nothing remembered from the user's
# runs changes what the console shows.
export XDG_CONFIG_HOME=$work/config

"$sim" >"$work/sim.out" 2>"$work/sim.err" &
pids+=($!)
wait_for "zelvan-sim to name its port" has_text "$work/sim.out"
port=$(head -n 1 "$work/sim.out")

ZELVAN_UI_DUMP=$dump QT_QPA_PLATFORM=xcb QT_ACCESSIBILITY=0 \
  "$zelvan" --lang zh --port "$port" >"$work/zelvan.out" 2>&1 &
zelvan_pid=$!
pids+=($zelvan_pid)

# --- what the program shows ---

# The dump's line for control NAME of window class WINDOW.
control() { awk -v w="$1" -v n="$2" '$1 == "control" && $2 == w && $3 == n' "$dump" 2>/dev/null; }
window() { awk -v w="$1" '$1 == "window" && $2 == w' "$dump" 2>/dev/null; }
shown() { [ -n "$(window "$1")" ]; }
gone() { [ -z "$(window "$1")" ]; }
field() { control "$1" "$2" | tr ' ' '\n' | grep "^$3=" | cut -d= -f2; }
is() { [ "$(field "$1" "$2" "$3")" = "$4" ]; }
text_is() { [ "$(control "$1" "$2" | cut -d' ' -f12-)" = "$3" ]; }
active() { window "$1" | grep -q ' active=1 '; }
span_is() { awk -v w="$1" '$1 == "span" && $2 == w { print $3 }' "$dump" | grep -qx "$2"; }
alive() { kill -0 "$zelvan_pid" 2>/dev/null; }

# --- real input ---

# Whether the point X Y lies on the frame of window class KIND.
on_window() {
  local x y w h
  read -r _ _ x y w h _ <<<"$(window "$3")"
  [ -n "$x" ] && [ "$1" -ge "$x" ] && [ "$1" -lt $((x + w)) ] && [ "$2" -ge "$y" ] && [ "$2" -lt $((y + h)) ]
}

# Under a window manager, a window partly under the console comes to the
# front by a click on a part of it in view: its title bar or a corner.
to_front() {
  [ "$wm" = "--wm" ] && [ "$1" != ZelvanDlg ] || return 0
  in_front "$1" && return 0
  local x y w h px py
  read -r _ _ x y w h _ <<<"$(window "$1")"
  for point in "$((x + 60)) $((y + 8))" "$((x + w - 120)) $((y + 8))" "$((x + w - 8)) $((y + h - 8))" \
               "$((x + 8)) $((y + h - 8))"; do
    read -r px py <<<"$point"
    if [ "$1" != ParameterSetDlg ]; then
      on_window "$px" "$py" ZelvanDlg || on_window "$px" "$py" ParameterSetDlg && continue
    fi
    xdotool mousemove --sync "$px" "$py" click 1
    wait_for "a click to bring $1 to the front" in_front "$1"
    return 0
  done
  fail "no part of $1 in view"
}

# A left click in the middle of a control, as the mouse gives it; with a
# third argument, that many clicks in a row (a double-click: 2).
click() {
  to_front "$1"
  local line
  line=$(control "$1" "$2")
  [ -n "$line" ] || fail "no control $2 in $1"
  read -r _ _ _ _ x y w h _ <<<"$line"
  local dx dy
  read -r dx dy <<<"$(offset "$1")"
  xdotool mousemove --sync $((x + dx + w / 2)) $((y + dy + h / 2)) click --repeat "${3:-1}" --delay 80 1
}

# Where the X server has the inside of window class KIND, less where the
# program believes it is: a window manager's move may not have reached Qt yet.
offset() {
  if [ "$wm" != "--wm" ]; then
    echo "0 0"
    return
  fi
  local info qx qy
  info=$(xwininfo -id "$(x_window "$1")")
  read -r _ _ qx qy <<<"$(awk -v w="$1" '$1 == "inside" && $2 == w' "$dump")"
  echo "$(($(awk '/Absolute upper-left X/ { print $4 }' <<<"$info") - qx))" \
       "$(($(awk '/Absolute upper-left Y/ { print $4 }' <<<"$info") - qy))"
}

# The frame of window class KIND as the X server has it: x y width height,
# the window manager's borders and title bar included.
x_frame() {
  local id info x y w h left=0 right=0 top=0 bottom=0
  id=$(x_window "$1")
  info=$(xwininfo -id "$id")
  x=$(awk '/Absolute upper-left X/ { print $4 }' <<<"$info")
  y=$(awk '/Absolute upper-left Y/ { print $4 }' <<<"$info")
  w=$(awk '/Width:/ { print $2 }' <<<"$info")
  h=$(awk '/Height:/ { print $2 }' <<<"$info")
  if xprop -id "$id" _NET_FRAME_EXTENTS | grep -q '='; then
    read -r left right top bottom <<<"$(xprop -id "$id" _NET_FRAME_EXTENTS | sed 's/.*= //' | tr -d ',')"
  fi
  echo "$((x - left)) $((y - top)) $((w + left + right)) $((h + top + bottom))"
}

# The X window of the program's window of class KIND, found by its title.
# A search that meets a window being destroyed (one just closed) fails with
# BadWindow and is asked again, for up to 10 s (a loaded machine may take
# seconds to map a window or to settle its list); never an empty id, on
# which xwininfo would wait for a click.
x_window() {
  local id="" deadline=$((SECONDS + 10))
  while :; do
    id=$(xdotool search --all --onlyvisible --pid "$zelvan_pid" --name "^$(window "$1" | cut -d' ' -f8-)\$" \
         2>/dev/null | head -n 1) || true
    [ -n "$id" ] || [ $SECONDS -ge $deadline ] && break
    sleep 0.1
  done
  echo "${id:-0x0}"
}

# Closes a window as its user would: the title bar's close box where a
# window manager draws one (at the right end of the title bar), else Escape
# with the pointer on the window.
close_box() {
  if [ "$wm" = "--wm" ]; then
    # Where the window is and how wide its frame, as the X server has it.
    local id info x y w title right
    id=$(x_window "$1")
    info=$(xwininfo -id "$id")
    x=$(awk '/Absolute upper-left X/ { print $4 }' <<<"$info")
    y=$(awk '/Absolute upper-left Y/ { print $4 }' <<<"$info")
    w=$(awk '/Width:/ { print $2 }' <<<"$info")
    local left right title
    read -r left right title _ <<<"$(xprop -id "$id" _NET_FRAME_EXTENTS | sed 's/.*= //' | tr -d ',')"
    to_front "$1"
    xdotool mousemove --sync $((x + w + right - title / 2 - 2)) $((y - title / 2)) click 1
  else
    local x y w h
    read -r _ _ x y w h _ <<<"$(window "$1")"
    xdotool mousemove --sync $((x + w / 2)) $((y + h / 2)) key Escape
  fi
}

# Under a window manager: the window of class KIND is the active one and
# lies above the console.
in_front() {
  active "$1" || return 1
  [ "$wm" = "--wm" ] || return 0
  local stacking console window
  stacking=$(xprop -root _NET_CLIENT_LIST_STACKING | sed 's/.*# //' | tr -d ',')
  console=$(printf '%d' "$(x_window ZelvanDlg)")
  window=$(printf '%d' "$(x_window "$1")")
  local order=() id
  for id in $stacking; do order+=("$(printf '%d' "$id")"); done
  local i c=-1 k=-1
  for i in "${!order[@]}"; do
    [ "${order[i]}" = "$console" ] && c=$i
    [ "${order[i]}" = "$window" ] && k=$i
  done
  [ "$k" -gt "$c" ]
}

# A click into the console's send log: the console is the active window.
back_to_console() {
  click ZelvanDlg 1017
  wait_for "the console to take the focus back" active ZelvanDlg
}

# Under a window manager, active once mapped and framed.
if [ "$wm" = "--wm" ]; then
  wait_for "the console" active ZelvanDlg
else
  wait_for "the console" shown ZelvanDlg
fi
click ZelvanDlg 1007  # 打开串口
wait_for "the port to open" text_is ZelvanDlg 1007 "关闭串口"

# The modal windows keep the size they open with: the X server's size hints
# say minimum = maximum, and a window manager offers no maximise.
for modal in 1002:ParameterSetDlg 1128:VersionDlg 1129:OutPutControlDlg; do
  kind=${modal##*:}
  click ZelvanDlg "${modal%%:*}"
  wait_for "$kind" shown "$kind"
  wait_for "$kind to take the focus" active "$kind"
  hints=$(xprop -id "$(x_window "$kind")" WM_NORMAL_HINTS)
  least=$(sed -n 's/.*minimum size: \([0-9]* by [0-9]*\).*/\1/p' <<<"$hints")
  most=$(sed -n 's/.*maximum size: \([0-9]* by [0-9]*\).*/\1/p' <<<"$hints")
  [ -n "$least" ] && [ "$least" = "$most" ] || fail "$kind can be resized: $hints"
  if [ "$wm" = "--wm" ]; then
    actions=$(xprop -id "$(x_window "$kind")" _NET_WM_ALLOWED_ACTIONS)
    grep -q '_NET_WM_ACTION_CLOSE' <<<"$actions" || fail "no actions read for $kind: $actions"
    grep -q 'MAXIMIZE' <<<"$actions" && fail "$kind can be maximised: $actions"
  fi
  xdotool key Escape
  wait_for "Escape to close $kind" gone "$kind"
  wait_for "the console to take the keys back from $kind" active ZelvanDlg
done

# While polling, a key that would end the program asks first; No keeps the
# console and polling. Escape in the address box, then Enter there, the
# question then answered by Enter (its default is No).
click ZelvanDlg 1016  # 自动读取实时数据
wait_for "polling to start" text_is ZelvanDlg 1016 "停止读取实时数据"
click ZelvanDlg 1008
wait_for "the address box to take the focus" is ZelvanDlg 1008 focus 1
xdotool key Escape
wait_for "Escape while polling to ask" shown QMessageBox
# The question bears the console's title, by which to_front would find the
# console: a click where the program has its button, once it has the keys.
wait_for "the question to take the keys" active QMessageBox
read -r _ _ _ _ x y w h _ <<<"$(control QMessageBox no)"
[ -n "$h" ] || fail "no button No in the question"
xdotool mousemove --sync $((x + w / 2)) $((y + h / 2)) click 1
wait_for "No to close the question" gone QMessageBox
shown ZelvanDlg && alive || fail "No to the question ended the program"
click ZelvanDlg 1008
wait_for "the address box to take the focus again" is ZelvanDlg 1008 focus 1
xdotool key Return
wait_for "Enter while polling to ask" shown QMessageBox
wait_for "the question to take the keys" active QMessageBox
xdotool key Return
wait_for "Enter on the question's default to close it" gone QMessageBox
shown ZelvanDlg && alive || fail "Enter on the question's default ended the program"
is ZelvanDlg 1016 enabled 1 && text_is ZelvanDlg 1016 "停止读取实时数据" || fail "the question stopped polling"
click ZelvanDlg 1016
wait_for "polling to stop" text_is ZelvanDlg 1016 "自动读取实时数据"

# Each modeless window: opened by its button, a control used, closed.
use_windows() {
  click ZelvanDlg 1000
  wait_for "the real-time window" shown DataMonitDlg
  wait_for "the real-time window to take the focus" active DataMonitDlg
  click DataMonitDlg 1019
  wait_for "a click to focus a real-time box" is DataMonitDlg 1019 focus 1

  click ZelvanDlg 1001
  wait_for "the alarm window" shown AlarmCheckDlg
  wait_for "the alarm window to take the focus" active AlarmCheckDlg
  click AlarmCheckDlg history
  wait_for "a click to focus the alarm history" is AlarmCheckDlg history focus 1

  click ZelvanDlg 2001
  wait_for "the trend window" shown TrendDlg
  wait_for "the trend window to take the focus" active TrendDlg
  back_to_console
  click TrendDlg span1h
  wait_for "1小时 to span an hour" span_is TrendDlg 3600000
  click TrendDlg legend_indoorTemp
  wait_for "a click to hide a curve" is TrendDlg legend_indoorTemp checked 0
  wait_for "the clicked trend window in front" in_front TrendDlg

  click ZelvanDlg 2002
  wait_for "the statistics window" shown StatsDetailDlg
  wait_for "the statistics window to take the focus" active StatsDetailDlg
  back_to_console
  click StatsDetailDlg table
  wait_for "a click to bring the statistics window to the front" in_front StatsDetailDlg
}

use_windows

# A first run (nothing remembered) with every window open: none covers a
# control of the console, by the frames the X server has.
click ZelvanDlg 2008
wait_for "the plan window" shown PlanDlg
wait_for "the plan window to take the focus" active PlanDlg
covered() {
  local console_dx console_dy kind fx fy fw fh
  read -r console_dx console_dy <<<"$(offset ZelvanDlg)"
  for kind in DataMonitDlg AlarmCheckDlg TrendDlg StatsDetailDlg PlanDlg; do
    read -r fx fy fw fh <<<"$(x_frame "$kind")"
    awk -v w=ZelvanDlg -v dx="$console_dx" -v dy="$console_dy" -v fx="$fx" -v fy="$fy" -v fw="$fw" -v fh="$fh" \
        -v kind="$kind" '
      $1 == "control" && $2 == w {
        x = $5 + dx; y = $6 + dy
        if (x < fx + fw && fx < x + $7 && y < fy + fh && fy < y + $8) { print kind " covers " $3; bad = 1 }
      }
      END { exit bad ? 0 : 1 }' "$dump" && return 0
  done
  return 1
}
if what=$(covered); then fail "a sub-window covers the console: $what"; fi
close_box PlanDlg
wait_for "the plan window to close" gone PlanDlg
for kind in StatsDetailDlg TrendDlg AlarmCheckDlg; do
  close_box "$kind"
  wait_for "$kind to close" gone "$kind"
  shown ZelvanDlg || fail "closing $kind closed the console"
done

# Escape in a sub-window closes it alone.
click DataMonitDlg 1019
wait_for "the real-time box to take the focus" is DataMonitDlg 1019 focus 1
xdotool key Escape
wait_for "Escape to close the real-time window" gone DataMonitDlg
shown ZelvanDlg && alive || fail "Escape in the real-time window closed the console"

# 测试计划: a plan typed into its box, started, run to its end on the
# console's port, and the window closed.
printf '[[step]]\nname = "analog"\nkind = "read"\ncommand = "0x42"\n[[step]]\nname = "look"\nkind = "prompt"\ntext = "Fan turning? Press Enter to go on"\n[[step]]\nname = "again"\nkind = "read"\ncommand = "0x42"\n' >"$work/plan.toml"
click ZelvanDlg 2008
wait_for "the plan window" shown PlanDlg
wait_for "the plan window to take the focus" active PlanDlg
click PlanDlg planPath
wait_for "a click to focus the plan's file box" is PlanDlg planPath focus 1
xdotool type --delay 20 "$work/plan.toml"
wait_for "the plan's path typed" text_is PlanDlg planPath "$work/plan.toml"
click PlanDlg start
# Enter on 继续 goes on, as the prompt says.
wait_for "the plan's prompt" is PlanDlg continue enabled 1
wait_for "继续 to take the focus" is PlanDlg continue focus 1
xdotool key Return
wait_for "the plan to run to its end" is PlanDlg save enabled 1
is PlanDlg start enabled 1 || fail "开始 stays disabled after the run"
close_box PlanDlg
wait_for "the plan window to close" gone PlanDlg
shown ZelvanDlg && alive || fail "closing the plan window closed the console"

# The same while 参数设置 holds the console: the windows opened before it
# take clicks and keys, and the console takes none.
click ZelvanDlg 2001
wait_for "the trend window again" shown TrendDlg
wait_for "the trend window again to take the focus" active TrendDlg
click ZelvanDlg 1000
wait_for "the real-time window again" shown DataMonitDlg
wait_for "the real-time window again to take the focus" active DataMonitDlg
# A double-click: the second click lands on the console, blocked, and the
# keys must stay with the window the first one opened.
click ZelvanDlg 1002 2
wait_for "the parameter window" shown ParameterSetDlg
wait_for "the parameter window to take the focus" active ParameterSetDlg
sleep 0.5  # what the second click could set off has happened
active ParameterSetDlg || fail "the double-click left the keys with the console"
click TrendDlg span24h
wait_for "24小时 to span a day under the parameter window" span_is TrendDlg 86400000
click TrendDlg pause
wait_for "暂停 to hold the view under the parameter window" is TrendDlg pause checked 1
click DataMonitDlg 1020
wait_for "a real-time box to take the focus under the parameter window" is DataMonitDlg 1020 focus 1
xdotool key Escape
wait_for "Escape to close the real-time window under the parameter window" gone DataMonitDlg
# The console takes no click meanwhile: what the trend window does after
# shows the click was handled, and nothing opened.
click ZelvanDlg 2002
click TrendDlg pause
wait_for "暂停 to let the view go on again" is TrendDlg pause checked 0
shown StatsDetailDlg && fail "the console took a click while the parameter window was up"
close_box TrendDlg
wait_for "the trend window to close under the parameter window" gone TrendDlg
shown ParameterSetDlg || fail "closing a sub-window closed the parameter window"
shown ZelvanDlg && alive || fail "the console went away"

# Escape closes the parameter window, then the console, and the program
# ends well.
if [ "$wm" = "--wm" ]; then
  to_front ParameterSetDlg
else
  read -r _ _ x y _ <<<"$(window ParameterSetDlg)"
  xdotool mousemove --sync $((x + 4)) $((y + 4)) click 1  # its margin, no control
fi
wait_for "the parameter window to have the focus" active ParameterSetDlg
xdotool key Escape
wait_for "Escape to close the parameter window" gone ParameterSetDlg
click ZelvanDlg 1017
wait_for "the console to take the focus" active ZelvanDlg
xdotool key Escape
ended() { ! alive; }
wait_for "Escape to end the program" ended
status=0
wait "$zelvan_pid" || status=$?
[ "$status" -eq 0 ] || { cat "$work/zelvan.out" >&2; fail "the program ended with status $status"; }

echo "PASS${wm:+ (with a window manager)}"
