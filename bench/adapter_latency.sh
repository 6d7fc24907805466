#!/usr/bin/env bash
# Upload time per block at 38400 and 57600 baud against the virtual unit behind a USB adapter model
# whose latency timer holds the unit's short replies (--sim-adapter-latency-ms): no adapter, a
# 16 ms adapter (the FTDI default) whose driver takes the program's low-latency request (1 ms then,
# as Linux's FTDI driver does) and one whose driver refuses it, without and with --fast side by
# side. Without --fast a block goes once per 50 ms tick: at 38400 baud a 16 ms hold pushes the
# unit's request past the tick, so each block takes two; with --fast every "SEND BLOCK" waits the
# whole hold before the next block can go.
# Usage: bench/adapter_latency.sh [BUILD_DIR] [BLOCKS]   (default: build, 300 blocks)
set -euo pipefail
build=${1:-build}
blocks=${2:-300}
tvuflash="$build/cli/tvuflash"
[ -x "$tvuflash" ] || { echo "build first: $tvuflash not found" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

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
  [ -n "$start" ] && [ -n "$stop" ] || { echo "upload $* did not complete" >&2; exit 1; }
  awk -v s="$start" -v e="$stop" -v n="$blocks" 'BEGIN { printf("%.2f", (e - s) * 1000 / n) }'
}

printf '%-6s %-30s %6s | %12s | %13s %12s\n' baud adapter blocks "ticks ms/blk" "--fast ms/blk" "2112 --fast"
for baud in 38400 57600; do
  for adapter in none taken refused; do
    case $adapter in
      none) args=(--sim-adapter-latency-ms 0); name="none (unit on the pty)" ;;
      taken) args=(--sim-adapter-latency-ms 16); name="16 ms, low latency taken" ;;
      refused) args=(--sim-adapter-latency-ms 16 --sim-adapter-refuses-low-latency); name="16 ms, request refused" ;;
    esac
    ticks=$(measure "$baud" "${args[@]}")
    fast=$(measure "$baud" --fast "${args[@]}")
    awk -v b="$baud" -v a="$name" -v n="$blocks" -v t="$ticks" -v f="$fast" 'BEGIN {
      s = f * 2112 / 1000
      printf("%-6d %-30s %6d | %12.2f | %13.2f %7d:%02d min\n", b, a, n, t, f, int(s / 60), int(s % 60 + 0.5))
    }'
  done
done
