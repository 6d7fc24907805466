#!/usr/bin/env bash
# Makes the README's picture of tvuflash station's live display: four virtual units on their own
# pseudo-terminals, paced at the line rate, with the faults a bench meets (a noisy line that makes
# the unit ask for blocks again, a unit whose upload fails, a port where no unit is connected
# yet), driven on a terminal of 100x22 inside tmux; the screen is saved as text half-way.
#
#   scripts/station-capture.sh [build-dir] [seconds]     (default: build, 32)
#
# Needs tmux. Writes docs/screenshots/station-live.txt.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
seconds="${2:-32}"
tvuflash="$build/cli/tvuflash" sim="$build/sim/tvuflash-sim"
[ -x "$tvuflash" ] && [ -x "$sim" ] || { echo "build first: $tvuflash or $sim not found" >&2; exit 2; }
work="$(mktemp -d)"
session="tvuflash-station-$$"
pids=()
cleanup() {
  tmux kill-session -t "$session" 2>/dev/null || true
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
  rm -rf "$work"
}
trap cleanup EXIT
export XDG_CONFIG_HOME="$work/config"
awk -v blocks=300 -f "$root/bench/blocks_hex.awk" > "$work/firmware.h86"

"$sim" --link "$work/ttyUSB0" > /dev/null 2>&1 & pids+=($!)
"$sim" --link "$work/ttyUSB1" --corrupt-fraction 0.04 --seed 3 > /dev/null 2>&1 & pids+=($!)
"$sim" --link "$work/ttyUSB2" --fail-at-block 70 > /dev/null 2>&1 & pids+=($!)
"$sim" --link "$work/ttyUSB3" --jumpers --silent-chip > /dev/null 2>&1 & pids+=($!)
for n in 0 1 2 3; do for _ in $(seq 100); do [ -e "$work/ttyUSB$n" ] && break; sleep 0.05; done; done

tmux new-session -d -s "$session" -x 100 -y 22 \
  "cd '$work' && '$tvuflash' station firmware.h86 --port ./ttyUSB0 --port ./ttyUSB1 --port ./ttyUSB2 \
     --port ./ttyUSB3 --count 3 --data-dir data; sleep 600"
tmux pipe-pane -t "$session" -o "cat >> '$work/screen.raw'"
# The operator: each finished unit is taken off and the next one connected (a power cycle).
declare -A next=([0]=1 [1]=1 [2]=1)
end=$((SECONDS + seconds))
while [ $SECONDS -lt $end ]; do
  for n in 0 1 2; do
    if grep -aq "ttyUSB$n unit ${next[$n]}: Result:" "$work/screen.raw" 2>/dev/null; then
      kill -USR1 "${pids[$n]}"; next[$n]=$((next[$n] + 1))
    fi
  done
  sleep 0.2
done
mkdir -p "$root/docs/screenshots"
{ echo "\$ tvuflash station firmware.h86 --port ./ttyUSB0 --port ./ttyUSB1 --port ./ttyUSB2 --port ./ttyUSB3 --count 3"
  tmux capture-pane -p -t "$session" | sed -e 's/[[:space:]]*$//' | sed -e :a -e '/^\n*$/{$d;N;ba' -e '}'; } \
  > "$root/docs/screenshots/station-live.txt"
cat "$root/docs/screenshots/station-live.txt"
