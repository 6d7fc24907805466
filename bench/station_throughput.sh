#!/usr/bin/env bash
# Per-port throughput of tvuflash station against virtual units paced at the line rate (one
# tvuflash-sim process per port, so the station's own CPU time and memory are measured alone):
# 1, 8, 16, 32 and 64 ports side by side at 57600 baud with --fast. For each: the mean and the
# slowest port's milliseconds per block, the slowest against one port's, the station's CPU and
# system time per block and its peak memory per port. The units are out of phase: their erase
# times are spread over one block's time, so that their requests come one after another rather
# than all at once (BENCH_IN_PHASE=1: all alike). Every port must be within 5 % of one port's time
# per block (exit status 1 when one is not).
# BENCH_BEFORE=OTHER_BUILD_DIR: each count is run with that build's tvuflash as well, just before
# this one's, for a before and after in one run.
# Usage: bench/station_throughput.sh [BUILD_DIR] [BLOCKS] [PORTS...]
#        (default: build, 400 blocks, ports 1 8 16 32 64; the first count is the yardstick)
set -euo pipefail
build=${1:-build}
blocks=${2:-400}
shift $(( $# > 2 ? 2 : $# ))
counts=("$@")
[ ${#counts[@]} -gt 0 ] || counts=(1 8 16 32 64)
baud=57600
tvuflash="$build/cli/tvuflash" sim="$build/sim/tvuflash-sim"
[ -x "$tvuflash" ] && [ -x "$sim" ] || { echo "build first: $tvuflash or $sim not found" >&2; exit 2; }
programs=("$tvuflash") names=(now)
if [ -n "${BENCH_BEFORE:-}" ]; then
  [ -x "$BENCH_BEFORE/cli/tvuflash" ] || { echo "not found: $BENCH_BEFORE/cli/tvuflash" >&2; exit 2; }
  programs=("$BENCH_BEFORE/cli/tvuflash" "$tvuflash") names=(before now)
fi
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (Debian package time)" >&2; exit 2; }
work=$(mktemp -d)
pids=()
stop_units() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; done; pids=(); }
cleanup() { stop_units; rm -rf "$work"; }
trap cleanup EXIT
export XDG_CONFIG_HOME="$work/config"
awk -v blocks="$blocks" -f "$(dirname "$0")/blocks_hex.awk" > "$work/bench.h86"

# run PROGRAM PORTS: prints "mean-ms-per-block slowest-ms-per-block cpu-seconds system-seconds peak-KiB"
run() {
  local program=$1 n=$2 args=() i erase
  for ((i = 1; i <= n; i++)); do
    # One block's time (25 ms at 57600) spread over the units' erase times.
    erase=$(awk -v i="$i" -v n="$n" -v same="${BENCH_IN_PHASE:-0}" 'BEGIN { printf("%.3f", 300 + (same ? 0 : 25.35 * (i - 1) / n)) }')
    "$sim" --link "$work/u$n-$i" --erase-ms "$erase" > /dev/null 2>&1 & pids+=($!)
    args+=(--port "$work/u$n-$i")
  done
  for ((i = 1; i <= n; i++)); do
    for _ in $(seq 100); do [ -e "$work/u$n-$i" ] && break; sleep 0.05; done
  done
  /usr/bin/time -f "%U %S %M" -o "$work/time$n.txt" \
    "$program" station "$work/bench.h86" "${args[@]}" --baud "$baud" --fast --data-dir "$work/data$n" \
    > "$work/out$n.txt" 2>&1 || true
  stop_units
  # The summary: "label units ok failed ms/block resends results" (the idle table below it has
  # fewer columns); every unit must have succeeded.
  awk -v n="$n" '/^u[0-9]+-[0-9]+ +[0-9]+ +[0-9]+ +[0-9]+ / { if ($3 != 1) bad = 1; sum += $5; if ($5 > max) max = $5; k++ }
    END { if (k != n || bad) exit 1; printf("%.3f %.3f ", sum / k, max) }' "$work/out$n.txt" \
    || { cat "$work/out$n.txt" >&2; echo "station with $n ports did not complete" >&2; exit 1; }
  awk '{ printf("%.3f %.3f %d\n", $1 + $2, $2, $3) }' "$work/time$n.txt"
  rm -rf "$work/data$n"
}

printf '%-7s %-6s %8s %14s %14s %10s %13s %13s %9s %13s\n' program ports blocks "ms/block mean" "ms/block max" \
  "max vs 1" "CPU ms/block" "sys ms/block" "peak MiB" "KiB per port"
status=0
one_ms=()
for n in "${counts[@]}"; do
  for k in "${!programs[@]}"; do
    read -r mean_ms max_ms cpu sys kib < <(run "${programs[$k]}" "$n")
    [ -n "${one_ms[$k]:-}" ] || one_ms[$k]=$max_ms
    awk -v p="${names[$k]}" -v n="$n" -v b="$blocks" -v mean="$mean_ms" -v max="$max_ms" -v one="${one_ms[$k]}" \
        -v cpu="$cpu" -v sys="$sys" -v kib="$kib" 'BEGIN {
      printf("%-7s %-6d %8d %14.2f %14.2f %9.1f%% %13.3f %13.3f %9.1f %13.0f\n", p, n, n * b, mean, max,
             (max / one - 1) * 100, cpu * 1000 / (n * b), sys * 1000 / (n * b), kib / 1024, kib / n)
      exit (max <= one * 1.05) ? 0 : 1
    }' || status=1
  done
done
if [ "$status" -eq 0 ]; then
  echo "every port is within 5 % of one port's time per block"
else
  echo "a port is NOT within 5 % of one port's time per block"
fi
exit "$status"
