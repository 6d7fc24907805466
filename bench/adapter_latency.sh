#!/usr/bin/env bash
# Upload time per block at 57600 baud against the virtual unit behind a USB adapter model whose
# latency timer holds the unit's short replies (--sim-adapter-latency-ms): no adapter, a 1 ms
# adapter (low latency set) and a 16 ms one (the FTDI default), without and with --fast side by
# side. Without --fast a block goes once per 50 ms tick, so the adapter's hold hides inside the
# tick; with --fast every "SEND BLOCK" waits the whole hold before the next block can go.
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
  local start="" stop="" line now
  while IFS= read -r line; do
    now=$(date +%s.%N)
    case "$line" in
      *"block 1 of "*) [ -n "$start" ] || start=$now ;;
      "Upload done...") stop=$now ;;
    esac
  done < <("$tvuflash" upload "$work/bench.h86" --simulate --baud 57600 "$@" --data-dir "$work" 2>&1)
  [ -n "$start" ] && [ -n "$stop" ] || { echo "upload $* did not complete" >&2; exit 1; }
  awk -v s="$start" -v e="$stop" -v n="$blocks" 'BEGIN { printf("%.2f", (e - s) * 1000 / n) }'
}

printf '%-22s %6s | %12s | %12s %14s\n' adapter blocks "ticks ms/blk" "--fast ms/blk" "2112 blocks"
for latency in 0 1 16; do
  ticks=$(measure --sim-adapter-latency-ms "$latency")
  fast=$(measure --fast --sim-adapter-latency-ms "$latency")
  name=$([ "$latency" = 0 ] && echo "none (unit on the pty)" || echo "${latency} ms latency timer")
  awk -v a="$name" -v n="$blocks" -v t="$ticks" -v f="$fast" 'BEGIN {
    s = f * 2112 / 1000
    printf("%-22s %6d | %12.2f | %12.2f %9d:%02d min\n", a, n, t, f, int(s / 60), int(s % 60 + 0.5))
  }'
done
