#!/usr/bin/env bash
# Record files of three stations, made by virtual units: the material `tvuflash report` is tried
# on. Station "bench" has four tvuflash-sim units, one of them behind a bad cable (every third
# block arrives damaged); "rack" has eight units in the process; "repair" has four units with the
# faults a repair bench meets (an upload that fails, a unit that hangs, erase errors).
# Usage: make-station-records.sh BUILD_DIR OUT_DIR UNITS_PER_PORT
# Writes OUT_DIR/bench.jsonl, OUT_DIR/rack.jsonl and OUT_DIR/repair.jsonl (appended to), and what
# the bench and repair stations showed in OUT_DIR/bench.out and OUT_DIR/repair.out.
set -euo pipefail
build=$1 out=$2 count=${3:-10}
tvuflash=$build/cli/tvuflash sim=$build/sim/tvuflash-sim
mkdir -p "$out"
work=$(mktemp -d)
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; done; [ -n "${KEEP_WORK:-}" ] || rm -rf "$work"; }
trap cleanup EXIT

record() {  # record TYPE ADDRESS DATA-HEX: one Intel HEX record
  local type=$1 addr=$2 data=$3 n sum=0 i
  n=$(( ${#data} / 2 ))
  sum=$(( n + (addr >> 8) + (addr & 255) + type ))
  for ((i = 0; i < ${#data}; i += 2)); do sum=$(( sum + 16#${data:i:2} )); done
  printf ':%02X%04X%02X%s%02X\r\n' "$n" "$addr" "$type" "$data" $(( (256 - (sum & 255)) & 255 ))
}
hexfile() {  # hexfile BLOCKS FILL-HEX > FILE
  local a
  for ((a = 0; a < $1 * 128; a += 16)); do record 0 "$a" "$2$2$2$2$2$2$2$2$2$2$2$2$2$2$2$2"; done
  record 1 0 ""
}
declare -A sim_pid
start_sim() {  # start_sim STATION PORT OPTIONS...: a virtual unit behind $work/STATION/PORT
  local station=$1 port=$2; shift 2
  mkdir -p "$work/$station"
  "$sim" --link "$work/$station/$port" --no-pacing "$@" > /dev/null 2> "$work/$station-$port.sim.err" &
  pids+=($!)
  sim_pid[$port]=$!
  for _ in $(seq 100); do [ -e "$work/$station/$port" ] && break; sleep 0.1; done
  [ -e "$work/$station/$port" ] || { echo "tvuflash-sim made no device link $port" >&2; exit 1; }
}
# station NAME INPUT OPTIONS...: a station over the units started for it; each unit that has its
# result is replaced by the next one (its virtual unit power-cycled), as an operator would.
station() {
  local name=$1 input=$2 port; shift 2
  local ports=()
  for port in "$work/$name"/*; do ports+=(--port "$port"); done
  "$tvuflash" station "$input" "${ports[@]}" --count "$count" --tick-ms 2 --data-dir "$work/$name-data" \
    --record "$out/$name.jsonl" "$@" 2> "$work/$name.err" | tee -a "$out/$name.out" |
    while read -r port rest; do
      if [[ $rest == "unit "*": Result: "* ]]; then kill -USR1 "${sim_pid[$port]}" 2> /dev/null || true; fi
    done || true  # a station with failed units ends with status 1
}

hexfile 30 11 > "$work/modem-3.1.h86"
hexfile 20 22 > "$work/switch-1.4.h86"
hexfile 12 33 > "$work/converter-2.0.h86"

for i in 0 1 2; do start_sim bench "ttyUSB$i"; done
start_sim bench ttyUSB3 --corrupt-every 3

"$tvuflash" station "$work/switch-1.4.h86" --simulate 8 --sim-no-pacing --count "$count" --tick-ms 2 \
  --data-dir "$work/rack-data" --record "$out/rack.jsonl" --quiet > /dev/null &
rack=$!

# The repair bench: a unit whose upload fails, a port whose units all hang half-way, erase errors
# and a noisy line, and one port without trouble.
start_sim repair COM5 --fail-at-block 7 --seed 5
start_sim repair COM6 --silent-from-block 9
start_sim repair COM7 --erase-errors 2 --corrupt-fraction 0.05 --seed 7
start_sim repair COM8
station repair "$work/converter-2.0.h86" --give-up-after 1
station bench "$work/modem-3.1.h86"
wait "$rack" || true
wc -l "$out"/*.jsonl
