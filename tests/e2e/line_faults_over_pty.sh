#!/usr/bin/env bash
# End to end over a real pseudo-terminal, a line that fails while tvuflash upload runs:
#   lost   the virtual unit dies in the middle of the block transfer (its side of the pty closes):
#          the upload ends within seconds with exit status 1 and says where it stopped.
#   flood  the unit sends filler without pause: the program's memory stays small and the run
#          ends in its usual time-out.
#   erase  the unit reports six erase errors, each after its sector's erase time: every one is
#          shown, and the upload goes on to the blocks and succeeds.
# Usage: line_faults_over_pty.sh lost|flood|erase TVUFLASH TVUFLASH_SIM FIRMWARE.h86
set -uo pipefail
case_name=$1 tvuflash=$2 sim=$3 firmware=$4
work=$(mktemp -d)
# The file chooser remembers its directory in the settings directory: keep it out of the real one.
export XDG_CONFIG_HOME="$work/config"
pids=()
cleanup() { for p in "${pids[@]}"; do kill -KILL "$p" 2>/dev/null; wait "$p" 2>/dev/null; done; check_records_and_remove "$work"; }
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; [ -f "$work/out.txt" ] && cat "$work/out.txt" >&2; exit 1; }
start_sim() {  # start_sim OPTIONS...
  "$sim" --link "$work/unit" "$@" > /dev/null 2> "$work/sim.err" & sim_pid=$!
  pids+=("$sim_pid")
  for _ in $(seq 100); do [ -e "$work/unit" ] && return; sleep 0.1; done
  fail "tvuflash-sim made no device link"
}
cp "$firmware" "$work/fw.h86"

case $case_name in
lost)
  start_sim
  # Without the wait for the line to come back: the unit is gone for good.
  "$tvuflash" upload "$work/fw.h86" --port "$work/unit" --reconnect-within 0 --data-dir "$work" > "$work/out.txt" 2>&1 &
  up=$!
  pids+=("$up")
  # The transfer is under way once the first block count is printed.
  for _ in $(seq 600); do grep -q "^  block [0-9]* of " "$work/out.txt" && break; sleep 0.1; done
  grep -q "^  block [0-9]* of " "$work/out.txt" || fail "the block transfer did not start"
  sleep 1
  kill -KILL "$sim_pid"; wait "$sim_pid" 2>/dev/null
  killed=$(date +%s%N)
  # A program that does not notice resends for ever; give it far more than it needs.
  for _ in $(seq 150); do kill -0 "$up" 2>/dev/null || break; sleep 0.1; done
  kill -0 "$up" 2>/dev/null && fail "tvuflash still runs 15 s after the unit went away"
  wait "$up"; rc=$?
  took_ms=$(( ($(date +%s%N) - killed) / 1000000 ))
  [ "$rc" -eq 1 ] || fail "exit status $rc, expected 1"
  grep -Eq "^Port lost on $work/unit at block [1-9][0-9]* of [0-9]+: the unit has no working firmware$" "$work/out.txt" ||
    fail "no lost-port message"
  grep -q "Upload successful\|Program complete" "$work/out.txt" && fail "a lost run reported success"
  echo "ended ${took_ms} ms after the unit went away"
  ;;
flood)
  start_sim --flood
  /usr/bin/time -v -o "$work/time.txt" \
    "$tvuflash" upload "$work/fw.h86" --port "$work/unit" --data-dir "$work" > "$work/out.txt" 2>&1
  rc=$?
  [ "$rc" -eq 1 ] || fail "exit status $rc, expected 1"
  grep -q "Timed out waiting for response" "$work/out.txt" || fail "no time-out report"
  rss_kb=$(sed -n 's/^[[:space:]]*Maximum resident set size (kbytes): *//p' "$work/time.txt")
  [ -n "$rss_kb" ] || fail "no memory figure from /usr/bin/time"
  echo "maximum resident set size ${rss_kb} KiB"
  [ "$rss_kb" -lt 65536 ] || fail "the program grew to ${rss_kb} KiB on a flooding line"
  ;;
erase)
  start_sim --erase-errors 6 --erase-ms 250
  printf ':10000000000102030405060708090A0B0C0D0E0F78\n:00000001FF\n' > "$work/small.h86"
  "$tvuflash" upload "$work/small.h86" --port "$work/unit" --data-dir "$work" --give-up-after 10 \
    > "$work/out.txt" 2>&1
  rc=$?
  [ "$rc" -eq 0 ] || fail "exit status $rc, expected 0"
  [ "$(grep -c '^  ERASE ERROR: ' "$work/out.txt")" -eq 6 ] || fail "not six erase errors shown"
  [ "$(grep -c '^  BLOCK BASE INDEX: ' "$work/out.txt")" -eq 6 ] || fail "not six block lines shown"
  grep -q "^Result: success" "$work/out.txt" || fail "no success after the erase errors"
  ;;
*)
  fail "unknown case $case_name"
  ;;
esac
echo "PASS"
