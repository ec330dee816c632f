#!/usr/bin/env bash
# Runs the console on the simulated unit. With no display, polls the
# simulator for one cycle with the command-line console instead and prints
# the traffic log and the decoded values. Installs what is missing first.
# The simulated unit answers at the line's pace, as a real one does;
# --instant first makes it answer at once (a unit behind a fast adapter).
# Other arguments go to zelvan-sim. Builds with the demo preset into
# build/demo: the programs only, none of the tests or their tools.
# Usage: scripts/demo.sh [--instant] [ZELVAN-SIM OPTIONS]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
zelvan_install_lists demo

cmake --preset demo >/dev/null
cmake --build --preset demo --target zelvan-sim zelvan-cli $( [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && echo zelvan )

pace=(--pace)
if [ "${1:-}" = "--instant" ]; then
  pace=()
  shift
fi

bin=build/demo
sim_out=$(mktemp)
"$bin/tools/zelvan-sim" "${pace[@]}" "$@" >"$sim_out" &
sim_pid=$!
trap 'kill "$sim_pid" 2>/dev/null; wait "$sim_pid" 2>/dev/null; rm -f "$sim_out"' EXIT

# The simulator prints its port on its first line.
for _ in $(seq 50); do
  port=$(head -n 1 "$sim_out")
  [ -n "$port" ] && break
  sleep 0.1
done
[ -n "$port" ] || { echo "zelvan-sim did not start" >&2; exit 1; }
echo "Simulated unit on $port"

if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "Opening the console; press 打开串口 to connect."
  "$bin/src/app/zelvan" --port "$port"
else
  echo "No display: polling the unit for one cycle with zelvan-cli."
  "$bin/tools/zelvan-cli" --port "$port" --json poll --cycles 1
fi
