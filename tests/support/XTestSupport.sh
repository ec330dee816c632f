# Sourced by the tests that drive the built console with real X input: a
# work folder, processes stopped in reverse order at exit, waits on
# readiness, and an X server of the test's own.
# Set before sourcing: nothing; after: $work, $dump, pids, DISPLAY (once
# start_xvfb has run).
work=$(mktemp -d)
dump=$work/dump.txt
pids=()

stop_all() {
  local i
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill "${pids[i]}" 2>/dev/null || true
    wait "${pids[i]}" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap stop_all EXIT

# What the program showed and said goes with the failure.
fail() {
  echo "FAIL: $*" >&2
  [ -f "$dump" ] && sed 's/^/  | /' "$dump" >&2
  [ -f "$work/zelvan.err" ] && sed 's/^/  ! /' "$work/zelvan.err" >&2
  exit 1
}

# Waits (up to 60 s: the sanitizer builds are slow) until the command succeeds.
wait_for() {
  local what=$1
  shift
  local deadline=$((SECONDS + 60))
  until "$@"; do
    [ $SECONDS -lt $deadline ] || fail "waited in vain for: $what"
    sleep 0.1
  done
}

has_text() { [ -s "$1" ]; }

# An X server of the given WIDTHxHEIGHT, ready when it names its display.
start_xvfb() {
  Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
  pids+=($!)
  wait_for "Xvfb to name its display" has_text "$work/display"
  export DISPLAY=":$(head -n 1 "$work/display")"
}
