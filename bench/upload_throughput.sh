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
awk -v blocks="$blocks" 'BEGIN {
  srand(7); upper = -1
  for (r = 0; r < blocks; r++) for (o = 0; o < 128; o += 16) {
    a = r * 128 + o
    if (int(a / 65536) != upper) { upper = int(a / 65536); s = 2 + 4 + int(upper / 256) + upper % 256
      printf(":02000004%04X%02X\r\n", upper, (256 - s % 256) % 256) }
    line = sprintf("10%04X00", a % 65536); s = 16 + int((a % 65536) / 256) + a % 256
    for (i = 0; i < 16; i++) { b = (i == 0 && o == 0) ? 0 : int(rand() * 256); line = line sprintf("%02X", b); s += b }
    printf(":%s%02X\r\n", line, (256 - s % 256) % 256)
  }
  print ":00000001FF\r"
}' > "$work/bench.h86"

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
