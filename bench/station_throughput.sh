#!/usr/bin/env bash
# Per-port throughput of tvuflash station against virtual units paced at the line rate (38400
# baud, one tvuflash-sim process per port, so the station's own CPU time is measured alone): the
# milliseconds per block with one port and with eight ports side by side, and the station's CPU
# time per block. Eight ports must be within 5 % of one port's time per block (exit status 1
# when they are not).
# Usage: bench/station_throughput.sh [BUILD_DIR] [BLOCKS]   (default: build, 400 blocks)
set -euo pipefail
build=${1:-build}
blocks=${2:-400}
tvuflash="$build/cli/tvuflash" sim="$build/sim/tvuflash-sim"
[ -x "$tvuflash" ] && [ -x "$sim" ] || { echo "build first: $tvuflash or $sim not found" >&2; exit 2; }
work=$(mktemp -d)
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; done; rm -rf "$work"; }
trap cleanup EXIT
export XDG_CONFIG_HOME="$work/config"
awk -v blocks="$blocks" -f "$(dirname "$0")/blocks_hex.awk" > "$work/bench.h86"

# run PORTS: prints "mean-ms-per-block cpu-seconds"
run() {
  local n=$1 args=() i
  pids=()
  for ((i = 1; i <= n; i++)); do
    "$sim" --link "$work/u$n-$i" > /dev/null 2>&1 & pids+=($!)
    args+=(--port "$work/u$n-$i")
  done
  for ((i = 1; i <= n; i++)); do
    for _ in $(seq 100); do [ -e "$work/u$n-$i" ] && break; sleep 0.05; done
  done
  local TIMEFORMAT="%U %S"
  { time "$tvuflash" station "$work/bench.h86" "${args[@]}" --data-dir "$work/data$n" > "$work/out$n.txt" 2>&1; } \
    2> "$work/time$n.txt"
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; done
  pids=()
  # The summary: "label units ok failed ms/block results"; every unit must have succeeded.
  awk -v n="$n" '/^u[0-9]+-[0-9]+ +[0-9]/ { if ($3 != 1) bad = 1; sum += $5; k++ }
    END { if (k != n || bad) exit 1; printf("%.3f ", sum / k) }' "$work/out$n.txt" \
    || { cat "$work/out$n.txt" >&2; echo "station with $n ports did not complete" >&2; exit 1; }
  awk '{ printf("%.3f\n", $1 + $2) }' "$work/time$n.txt"
}

read -r one_ms one_cpu < <(run 1)
read -r eight_ms eight_cpu < <(run 8)
printf '%-6s %8s %10s %14s %16s\n' ports blocks "ms/block" "vs 1 port" "CPU ms/block"
awk -v b="$blocks" -v m1="$one_ms" -v c1="$one_cpu" -v m8="$eight_ms" -v c8="$eight_cpu" 'BEGIN {
  printf("%-6d %8d %10.2f %14s %16.3f\n", 1, b, m1, "-", c1 * 1000 / b)
  printf("%-6d %8d %10.2f %13.1f%% %16.3f\n", 8, 8 * b, m8, (m8 / m1 - 1) * 100, c8 * 1000 / (8 * b))
  within = (m8 <= m1 * 1.05)
  printf("eight ports %s within 5 %% of one port\n", within ? "are" : "are NOT")
  exit within ? 0 : 1
}'
