#!/usr/bin/env bash
# End to end over a real pseudo-terminal with --fast: tvuflash upload at 57600 baud against
# tvuflash-sim paced at the line rate, a file of more than 2000 blocks (so the unit's checksum is
# queried); the run must succeed, the unit's flash must equal the image, and the measured time per
# block is printed. Then a short upload to a unit that needs 20 ms to write each block: no block
# may reach the unit before it asked for it (the unit counts the ones that did).
# Usage: fast_over_pty.sh TVUFLASH TVUFLASH_SIM FIRMWARE.h86
set -euo pipefail
tvuflash=$1 sim=$2 firmware=$3
work=$(mktemp -d)
export XDG_CONFIG_HOME="$work/config"
sim_pid=""
cleanup() {
  if [ -n "$sim_pid" ]; then kill "$sim_pid" 2>/dev/null || true; wait "$sim_pid" 2>/dev/null || true; fi
  check_records_and_remove "$work"
}
trap cleanup EXIT
. "$(dirname "$0")/lib/common.sh" || exit 1

start_sim() {
  rm -f "$work/unit"
  "$sim" --link "$work/unit" --dump-flash "$work/flash.bin" "$@" > "$work/sim.out" 2> "$work/sim.err" &
  sim_pid=$!
  for _ in $(seq 100); do [ -e "$work/unit" ] && break; sleep 0.1; done
  [ -e "$work/unit" ] || fail "tvuflash-sim made no device link"
}
stop_sim() {
  kill -INT "$sim_pid"; wait "$sim_pid" || true; sim_pid=""
}

# --- 1. a file of more than 2000 blocks at 57600 baud -------------------------------------------
cp "$firmware" "$work/fw.h86"
start_sim
set +e
"$tvuflash" upload "$work/fw.h86" --port "$work/unit" --baud 57600 --fast --data-dir "$work" > "$work/out.txt" 2>&1
rc=$?
set -e
cat "$work/out.txt"
[ "$rc" -eq 0 ] || fail "exit status $rc"
grep -q "^Port is open on $work/unit at 57600 baud$" "$work/out.txt" || fail "no port report at 57600"
grep -q "^Checksums match, Upload successful$" "$work/out.txt" || fail "no success line"
last=$(grep -E '^  block ([0-9]+) of \1 \(' "$work/out.txt" | tail -1)
blocks=$(echo "$last" | sed -E 's/^  block ([0-9]+) of .*/\1/')
[ "${blocks:-0}" -ge 2000 ] || fail "fewer than 2000 blocks: $last"
ms=$(echo "$last" | sed -nE 's/.*, ([0-9.]+) ms\/block\)$/\1/p')
[ -n "$ms" ] || fail "no measured time per block in: $last"
echo "measured with --fast at 57600 baud: $ms ms per block over $blocks blocks (line bound 25.35 ms)"
# The estimate of the transfer model (info's line) is within a tenth of the measured upload time.
"$tvuflash" info "$work/fw.TVU" > "$work/info.txt" || fail "info: exit status $?"
model=$(sed -nE 's/^Expected time: .*57600 baud [0-9:]+ \(--fast ([0-9]+):([0-9]+)\).*$/\1 \2/p' "$work/info.txt")
took=$(sed -nE 's/^Upload time was ([0-9]+):([0-9]+) minutes$/\1 \2/p' "$work/out.txt")
[ -n "$model" ] && [ -n "$took" ] || fail "no model line or upload time: $(cat "$work/info.txt")"
awk -v m="$model" -v t="$took" 'BEGIN { split(m, a, " "); split(t, b, " "); e = a[1] * 60 + a[2]; s = b[1] * 60 + b[2]
  printf("model %d s, measured %d s\n", e, s); exit (e > s * 1.1 || e < s * 0.9) }' ||
  fail "the --fast estimate is not within 10 % of the upload time"
# Before the upload the command says that same figure, and no other.
shown=$(sed -nE 's/^Upload will be [0-9]+ blocks, expected time ([0-9]+):([0-9]+)$/\1 \2/p' "$work/out.txt")
[ "$(echo "$shown" | sed 's/ 0*/ /')" = "$(echo "$model" | sed 's/ 0*/ /')" ] ||
  fail "the --fast estimate shown: $(grep '^Upload will' "$work/out.txt"), the model's: $model"
stop_sim
cmp "$work/flash.bin" "$work/fw.BIN" || fail "the unit's flash differs from the image"
grep -q " 0 blocks unasked" "$work/sim.err" || fail "blocks went out unasked: $(tail -1 "$work/sim.err")"

# --- 2. a unit that writes each block for 20 ms -------------------------------------------------
# The first 100 blocks of the same firmware (800 data records from address 0).
{ head -n 801 "$firmware"; printf ':00000001FF\r\n'; } > "$work/small.h86"
start_sim --block-write-ms 20
set +e
"$tvuflash" upload "$work/small.h86" --port "$work/unit" --baud 57600 --fast --data-dir "$work" > "$work/out2.txt" 2>&1
rc=$?
set -e
grep -E '^  block 100 of 100 ' "$work/out2.txt" || { cat "$work/out2.txt"; fail "the 100 blocks did not all go"; }
[ "$rc" -eq 0 ] || { cat "$work/out2.txt"; fail "exit status $rc with a 20 ms flash write"; }
stop_sim
tail -1 "$work/sim.err"
grep -q "100 blocks accepted, 0 resends asked, 0 blocks unasked" "$work/sim.err" ||
  fail "with a 20 ms flash write: $(tail -1 "$work/sim.err")"
cmp "$work/flash.bin" "$work/small.BIN" || fail "the unit's flash differs"
echo "PASS"
