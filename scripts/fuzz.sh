#!/usr/bin/env bash
# Fuzzes the response parser for a bounded time (seconds, default 60).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz --target fuzz_parse_response
mkdir -p build/fuzz/corpus
build/fuzz/fuzz/fuzz_parse_response -max_total_time="$seconds" -max_len=600 \
  -print_final_stats=1 build/fuzz/corpus fuzz/seeds
