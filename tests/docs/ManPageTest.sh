#!/usr/bin/env bash
# A manual page lists the same options as its program's --help: those in
# the synopsis and at the head of each tagged paragraph, against every
# option the help names.
# Usage: ManPageTest.sh PROGRAM PAGE
set -euo pipefail
options() { grep -o -- '--[a-z][a-z0-9-]*' | sort -u; }
help=$("$1" --help 2>&1 | options)
page=$(awk '/^\.SH/ { section = $2 } previous == ".TP" || section == "SYNOPSIS" { print } { previous = $0 }' "$2" |
  sed 's/\\-/-/g' | options)
if [ "$help" != "$page" ]; then
  echo "$(basename "$2") and $(basename "$1") --help differ (< help, > page):" >&2
  diff <(echo "$help") <(echo "$page") >&2 || true
  exit 1
fi
echo "$(basename "$2"): $(echo "$help" | wc -l) options, as --help has them"
