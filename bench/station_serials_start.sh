#!/usr/bin/env bash
# How long tvuflash station takes to start when its record file holds a million earlier units and
# its line asks for serial numbers: the time from its start to its port waiting for the first unit
# (its serial taken and checked against every unit flashed before), beside the same station with an
# empty record file. Figures, not pass/fail; the record file is made here, not kept.
# Usage: bench/station_serials_start.sh [BUILD_DIR] [UNITS]   (default: build, 1000000)
set -euo pipefail
build=${1:-build}
units=${2:-1000000}
tvuflash="$build/cli/tvuflash"
writer="$build/bench/tvu_flashed_index_bench"
[ -x "$tvuflash" ] && [ -x "$writer" ] || { echo "build first: $tvuflash or $writer not found" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config"
awk -v blocks=20 -f "$(dirname "$0")/blocks_hex.awk" > "$work/fw.h86"
"$writer" --write "$work/earlier.jsonl" "$units"
: > "$work/empty.jsonl"
now() { date +%s.%N; }
# start RECORD_FILE: seconds from the start to "waiting for a unit"
start() {
  local t0 t1
  cat "$1" > /dev/null  # the file in the page cache, as a station's own file is
  t0=$(now)
  echo "NEW-1" | "$tvuflash" station "$work/fw.h86" --simulate 1 --sim-no-pacing --fast --data-dir "$work/data" \
    --record "$1" --ask-serial 2>&1 | while IFS= read -r line; do
    case "$line" in *"waiting for a unit"*) now > "$work/ready"; break ;; esac
  done || true
  t1=$(cat "$work/ready")
  echo "$t1 - $t0" | bc
}
full=$(start "$work/earlier.jsonl")
empty=$(start "$work/empty.jsonl")
awk -v n="$units" -v mb="$(( $(stat -c %s "$work/earlier.jsonl") / 1048576 ))" -v f="$full" -v e="$empty" 'BEGIN {
  printf("station with %d earlier records (%d MB): waiting for its first unit after %.2f s; with none %.2f s\n", n, mb, f, e) }'
