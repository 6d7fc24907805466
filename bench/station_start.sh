#!/usr/bin/env bash
# How long tvuflash station takes from its start to its first unit with a big input: the input
# is read once, for its conversion and its SHA-256 together. Prints the input's size, the time
# of `tvuflash convert` alone, of `sha256sum` alone, and of the station up to its "Block file:"
# line (about the first, not the sum of both). Figures, not pass/fail.
# Usage: bench/station_start.sh [BUILD_DIR] [MEGABYTES]   (default: build, 500)
set -euo pipefail
build=${1:-build}
mb=${2:-500}
tvuflash="$build/cli/tvuflash"
[ -x "$tvuflash" ] || { echo "build first: $tvuflash not found" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config"
# The same 300 blocks' records over and over: a HEX file of the size asked for.
awk -v blocks=300 -f "$(dirname "$0")/blocks_hex.awk" | grep -v '^:00000001FF' > "$work/part.h86"
part=$(stat -c %s "$work/part.h86")
{ for ((i = 0; i < mb * 1048576 / part; i++)); do cat "$work/part.h86"; done; printf ':00000001FF\r\n'; } > "$work/big.h86"
now() { date +%s.%N; }
t0=$(now); "$tvuflash" convert "$work/big.h86" --data-dir "$work" > /dev/null 2>&1; t1=$(now)
sha256sum "$work/big.h86" > /dev/null; t2=$(now)
rm -f "$work/big.TVU" "$work/big.BIN"
t3=$(now)
"$tvuflash" station "$work/big.h86" --simulate 1 --sim-no-pacing --data-dir "$work/data" 2>&1 | while IFS= read -r line; do
  case "$line" in "Block file:"*) now > "$work/ready"; break ;; esac
done || true
t4=$(cat "$work/ready")
awk -v size="$(stat -c %s "$work/big.h86")" -v c="$(echo "$t1 - $t0" | bc)" -v s="$(echo "$t2 - $t1" | bc)" \
    -v st="$(echo "$t4 - $t3" | bc)" 'BEGIN {
  printf("input %.0f MB: convert %.2f s, sha256sum %.2f s, station ready after %.2f s\n", size / 1048576, c, s, st) }'
