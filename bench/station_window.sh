#!/usr/bin/env bash
# The station in the window against the command line: milliseconds per block of 16 ports in
# tvuflash-gui --station (offscreen) beside one port of tvuflash station, every port a virtual
# unit in its own tvuflash-sim process paced at the line rate (57600 baud, --fast), so that the
# window's own CPU is measured alone. Prints the slowest window port against the one command-line
# port (goal: within 1.05) and the window's CPU while its 16 ports run (user + system time over
# the wall time, in percent of one core).
# Usage: bench/station_window.sh [BUILD_DIR] [BLOCKS] [PORTS]   (default: build, 400 blocks, 16 ports)
set -euo pipefail
build=${1:-build}
blocks=${2:-400}
ports=${3:-16}
baud=57600
tvuflash="$build/cli/tvuflash" gui="$build/qt/tvuflash-gui" sim="$build/sim/tvuflash-sim"
for p in "$tvuflash" "$gui" "$sim"; do [ -x "$p" ] || { echo "build first: $p not found" >&2; exit 2; }; done
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (Debian package time)" >&2; exit 2; }
work=$(mktemp -d)
pids=()
stop_units() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; done; pids=(); }
cleanup() { stop_units; rm -rf "$work"; }
trap cleanup EXIT
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/xdg-data" HOME="$work"
awk -v blocks="$blocks" -f "$(dirname "$0")/blocks_hex.awk" > "$work/bench.h86"

start_units() {  # start_units NAME N: N virtual units linked as $work/NAME-1 ..
  local i
  for ((i = 1; i <= $2; i++)); do
    "$sim" --link "$work/$1-$i" > /dev/null 2>&1 & pids+=($!)
  done
  for ((i = 1; i <= $2; i++)); do
    for _ in $(seq 100); do [ -e "$work/$1-$i" ] && break; sleep 0.05; done
  done
}

# One port on the command line: its ms per block from the station's summary table.
start_units cli 1
"$tvuflash" station "$work/bench.h86" --port "$work/cli-1" --baud "$baud" --fast --data-dir "$work/cli-data" \
  > "$work/cli.txt" 2>&1 || { cat "$work/cli.txt" >&2; echo "the command line's station failed" >&2; exit 1; }
stop_units
one=$(awk '/^cli-1 +[0-9]/ { print $5 }' "$work/cli.txt")
[ -n "$one" ] || { cat "$work/cli.txt" >&2; echo "no summary line for cli-1" >&2; exit 1; }

# The window's ports, from a profile naming the units' links.
start_units win "$ports"
{
  printf '{"name": "Bench line", "image": "bench.h86", "baud": %d, "fast": true, "count": 1, "ports": [' "$baud"
  for ((i = 1; i <= ports; i++)); do printf '%s"%s"' "$([ "$i" -gt 1 ] && echo ,)" "$work/win-$i"; done
  printf ']}\n'
} > "$work/line.json"
QT_QPA_PLATFORM=offscreen /usr/bin/time -f "%e %U %S" -o "$work/time.txt" \
  "$gui" --station "$work/line.json" --data-dir "$work/win-data" --record "$work/win.jsonl" > "$work/win.txt" 2> "$work/win-err.txt" \
  || { cat "$work/win.txt" "$work/win-err.txt" >&2; echo "the window's station failed" >&2; exit 1; }
stop_units
awk -v n="$ports" -v one="$one" -v blocks="$blocks" '
  FNR == NR { wall = $1; cpu = $2 + $3; next }
  /^win-[0-9]+: 1 ok, 0 failed, / { ms = $6; sum += ms; if (ms > max) max = ms; k++ }
  END {
    if (k != n) { print "only " k " of " n " window ports succeeded" > "/dev/stderr"; exit 1 }
    printf("%d blocks a port at %d baud with --fast\n", blocks, 57600)
    printf("command line, 1 port:  %.2f ms/block\n", one)
    printf("window, %d ports:      %.2f ms/block mean, %.2f slowest (%.3f x one port)\n", n, sum / k, max, max / one)
    printf("window CPU while its %d ports ran: %.1f %% of one core (%.1f s CPU in %.1f s)\n", n, 100 * cpu / wall, cpu, wall)
    exit (max <= one * 1.05) ? 0 : 1
  }' "$work/time.txt" "$work/win.txt"
