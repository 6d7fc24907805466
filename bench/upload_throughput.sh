#!/usr/bin/env bash
# Upload throughput against the virtual unit paced at the line rate, at 38400 and 57600 baud,
# without and with --fast side by side: milliseconds per block beside the tick bound (one block
# per 50 ms tick) and the line-rate bound (the 135-byte block and the unit's "SEND BLOCK" CR
# request at 10 bits a byte).
# Usage: bench/upload_throughput.sh [BUILD_DIR] [BLOCKS]   (default: build, 1000 blocks)
set -euo pipefail
build=${1:-build}
blocks=${2:-1000}
tvuflash="$build/cli/tvuflash"
[ -x "$tvuflash" ] || { echo "build first: $tvuflash not found" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A HEX file of exactly $blocks consecutive 128-byte records (addresses from 0).
awk -v blocks="$blocks" -f "$(dirname "$0")/blocks_hex.awk" > "$work/bench.h86"

# Milliseconds per block of one upload, from the first block sent to the closing words.
measure() {
  local baud=$1; shift
  local start="" stop="" line now
  while IFS= read -r line; do
    now=$(date +%s.%N)
    case "$line" in
      *"block 1 of "*) [ -n "$start" ] || start=$now ;;
      "Upload done...") stop=$now ;;
    esac
  done < <("$tvuflash" upload "$work/bench.h86" --simulate --baud "$baud" "$@" --data-dir "$work" 2>&1)
  [ -n "$start" ] && [ -n "$stop" ] || { echo "upload at $baud $* did not complete" >&2; exit 1; }
  awk -v s="$start" -v e="$stop" -v n="$blocks" 'BEGIN { printf("%.2f", (e - s) * 1000 / n) }'
}

# Without --fast a block goes at most once per 50 ms tick (target: within 5 % of that bound);
# with --fast each block goes when the unit asks (target: within 10 % of the line's own time).
printf '%-6s %6s | %11s %9s %7s | %11s %9s %7s\n' baud blocks "ticks ms" "tick bnd" "vs bnd" "--fast ms" "line bnd" "vs bnd"
for baud in 38400 57600; do
  ticks=$(measure "$baud")
  fast=$(measure "$baud" --fast)
  awk -v b="$baud" -v n="$blocks" -v t="$ticks" -v f="$fast" 'BEGIN {
    line = (135 + 11) * 10 / b * 1000
    vt = (t / 50 - 1) * 100; vf = (f / line - 1) * 100
    printf("%-6d %6d | %11.2f %9.2f %+6.1f%%%s | %11.2f %9.2f %+6.1f%%%s\n", b, n, t, 50, vt, (vt <= 5 ? " " : "!"),
           f, line, vf, (vf <= 10 ? " " : "!"))
  }'
done
echo "(! marks a figure outside its target: 5 % over the tick bound, 10 % over the line bound)"
