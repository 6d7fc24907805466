#!/usr/bin/env bash
# Makes the README's picture of tvuflash station's live figures: four virtual units on their own
# pseudo-terminals, paced at the line rate, one of them behind a bad cable (every third block
# arrives damaged), unit after unit, driven on a terminal of 110x30 inside tmux; the screen is
# saved as text once the bad cable's port has been flagged and the station has ended.
#
#   scripts/station-figures-capture.sh [build-dir] [seconds]     (default: build, 60)
#
# Needs tmux. Writes docs/screenshots/station-figures.txt.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
seconds="${2:-60}"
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
awk -v blocks=40 -f "$root/bench/blocks_hex.awk" > "$work/firmware.h86"

"$sim" --link "$work/ttyUSB0" > /dev/null 2>&1 & pids+=($!)
"$sim" --link "$work/ttyUSB1" > /dev/null 2>&1 & pids+=($!)
"$sim" --link "$work/ttyUSB2" > /dev/null 2>&1 & pids+=($!)
"$sim" --link "$work/ttyUSB3" --corrupt-every 3 > /dev/null 2>&1 & pids+=($!)
for n in 0 1 2 3; do for _ in $(seq 100); do [ -e "$work/ttyUSB$n" ] && break; sleep 0.05; done; done

tmux new-session -d -s "$session" -x 110 -y 30 \
  "cd '$work' && '$tvuflash' station firmware.h86 --port ./ttyUSB0 --port ./ttyUSB1 --port ./ttyUSB2 \
     --port ./ttyUSB3 --count 4 --data-dir data; echo station-ended; sleep 600"
tmux pipe-pane -t "$session" -o "cat >> '$work/screen.raw'"
# The operator: each finished unit is taken off and the next one connected (a power cycle).
declare -A next=([0]=1 [1]=1 [2]=1 [3]=1)
end=$((SECONDS + seconds))
while [ $SECONDS -lt $end ]; do
  grep -aq "station-ended" "$work/screen.raw" 2>/dev/null && break
  for n in 0 1 2 3; do
    if grep -aq "ttyUSB$n unit ${next[$n]}: Result:" "$work/screen.raw" 2>/dev/null; then
      kill -USR1 "${pids[$n]}"; next[$n]=$((next[$n] + 1))
    fi
  done
  sleep 0.2
done
mkdir -p "$root/docs/screenshots"
{ echo "\$ tvuflash station firmware.h86 --port ./ttyUSB0 --port ./ttyUSB1 --port ./ttyUSB2 --port ./ttyUSB3 --count 4"
  tmux capture-pane -p -S - -t "$session" | grep -v "^station-ended" | sed -e 's/[[:space:]]*$//' |
    sed -e :a -e '/^\n*$/{$d;N;ba' -e '}'; } \
  > "$root/docs/screenshots/station-figures.txt"
cat "$root/docs/screenshots/station-figures.txt"
