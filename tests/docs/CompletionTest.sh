#!/usr/bin/env bash
# The bash completion of the three programs, loaded by bash as
# bash-completion loads it, completing words as a user's Tab would: each
# case is the words typed and what the completion offers for the last one.
# Usage: CompletionTest.sh SCRIPT ZELVAN-CLI ZELVAN-SIM [ZELVAN]
set -euo pipefail
script=$1 cli=$2 sim=$3 window=${4:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/plans"
touch "$work/plans/hall.toml" "$work/plans/notes.txt"
printf 'gap = 50\n[bench]\nfast = true\n[ hall-2 ]\nport = "/dev/ttyUSB1"\n' >"$work/profiles.toml"
mkdir -p "$work/config/zelvan"
printf '[mine]\n' >"$work/config/zelvan/zelvan-cli.toml"
export XDG_CONFIG_HOME=$work/config
# shellcheck source=/dev/null
source "$script"
failures=0

# complete WORD...: what the program's completion function offers for the
# last word, one a line, sorted.
complete_words() {
  local name=${1##*/} function
  function=$(complete -p "$name" | sed -n 's/.*-F \([^ ]*\) .*/\1/p')
  [[ -n $function ]] || { echo "<no completion for $name>"; return; }
  COMP_WORDS=("$@")
  COMP_CWORD=$(($# - 1))
  COMPREPLY=()
  "$function" 2>/dev/null
  printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ' | sed 's/ $//'
}

check() {  # EXPECTED WORD...
  local expected=$1
  shift
  local got
  # The program named by its path, as the completion runs its --help.
  got=$(complete_words "$@")
  if [[ $got != "$expected" ]]; then
    echo "FAIL: ${*##*/}: offered '$got', not '$expected'" >&2
    failures=$((failures + 1))
  fi
}

# Completion is looked up by the name typed: the test types the path, so
# the programs are registered under their paths too.
complete -F _zelvan_cli "$cli"
complete -F _zelvan_sim "$sim"
check "poll power" "$cli" po
check "list-ports" "$cli" --fast li
check "monitor" "$cli" mon
check "--fast" "$cli" --port /dev/null --fa
check "--quiet" "$cli" --qu
check "--log --log-max" "$cli" --log
check "tcp://" "$cli" --port tc
check "off on" "$cli" power ""
check "temp-deviation temp-setpoint" "$cli" set-param te
check "$work/plans/hall.toml" "$cli" test "$work/plans/"
check "$work/plans" "$cli" --record "$work/pl"
check "" "$cli" --cycles ""
check "bench hall-2" "$cli" --config "$work/profiles.toml" --profile ""
check "mine" "$cli" --profile ""
check "--hangup-after" "$sim" --hang
if [[ -n $window ]]; then
  complete -F _zelvan_window "$window"
  check "--lang" "$window" --la
  check "en zh" "$window" --lang ""
fi
# As bash-completion would find them: by each program's own name.
for name in zelvan zelvan-cli zelvan-sim; do
  complete -p "$name" >/dev/null 2>&1 || { echo "FAIL: no completion for $name" >&2; failures=$((failures + 1)); }
done
[[ $failures -eq 0 ]] || { echo "$failures completion(s) failed" >&2; exit 1; }
echo "completion: every case offered what it should"
