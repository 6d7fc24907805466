#!/usr/bin/env bash
# Upload throughput against the virtual unit paced at the line rate, at 38400 and 57600 baud:
# milliseconds per block beside the line-rate bound (the 135-byte block and the unit's
# "SEND BLOCK" CR request at 10 bits a byte) and the tick bound (one block per 50 ms tick).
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

printf '%-7s %8s %14s %16s %16s %10s\n' baud blocks "ms/block" "line bound ms" "tick bound ms" "vs tick"
for baud in 38400 57600; do
  start=""; stop=""
  while IFS= read -r line; do
    now=$(date +%s.%N)
    case "$line" in
      *"block 1 of "*) [ -n "$start" ] || start=$now ;;
      "Upload done...") stop=$now ;;
    esac
  done < <("$tvuflash" upload "$work/bench.h86" --simulate --baud "$baud" --data-dir "$work" 2>&1)
  [ -n "$start" ] && [ -n "$stop" ] || { echo "upload at $baud did not complete" >&2; exit 1; }
  awk -v s="$start" -v e="$stop" -v n="$blocks" -v b="$baud" 'BEGIN {
    ms = (e - s) * 1000 / (n - 1 + 1)           # from the first block sent to the last request
    line = (135 + 11) * 10 / b * 1000
    printf("%-7d %8d %14.2f %16.2f %16.2f %9.1f%%\n", b, n, ms, line, 50, (ms / 50 - 1) * 100)
  }'
done
