#!/usr/bin/env bash
# tvuflash report over generated record files of two stations (bench/report_records.awk: today's
# fields, a serial number per unit, one in a hundred flashed again), beside jq counting the units
# and successes by port in the same file as it streams. Prints for each size the file's size, the
# wall time and the peak memory of both (GNU time). Figures, not pass/fail.
# Usage: bench/report.sh [BUILD_DIR] [UNITS ...]   (default: build, 10000 1000000)
set -euo pipefail
build=${1:-build}
shift || true
sizes=("$@")
[ ${#sizes[@]} -gt 0 ] || sizes=(10000 1000000)
tvuflash="$build/cli/tvuflash"
[ -x "$tvuflash" ] || { echo "build first: $tvuflash not found" >&2; exit 2; }
command -v jq > /dev/null || { echo "jq is needed (scripts/install-deps.sh installs it)" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
measure() {  # measure OUT COMMAND...: "seconds peak-KiB" of one run
  local out=$1
  shift
  /usr/bin/time -f "%e %M" -o "$work/time" "$@" > "$out"
  cat "$work/time"
}
printf '%-9s %8s  %-20s %-20s\n' units MB "tvuflash report" "jq by port"
for n in "${sizes[@]}"; do
  awk -v units="$n" -f "$(dirname "$0")/report_records.awk" > "$work/records.jsonl"
  read -r ts tk < <(measure "$work/report.txt" "$tvuflash" report "$work/records.jsonl")
  read -r js jk < <(measure "$work/jq.json" jq -n -c \
    'reduce inputs as $r ({}; .[$r.port] |= {units: (.units + 1), ok: (.ok + (if $r.result == "success" then 1 else 0 end))})' \
    "$work/records.jsonl")
  awk -v n="$n" -v size="$(stat -c %s "$work/records.jsonl")" -v ts="$ts" -v tk="$tk" -v js="$js" -v jk="$jk" 'BEGIN {
    printf("%-9d %8.0f  %6.2f s %7.1f MiB  %6.2f s %7.1f MiB\n", n, size / 1e6, ts, tk / 1024, js, jk / 1024) }'
done
