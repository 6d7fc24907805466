#!/usr/bin/env bash
# A station port waits for its next unit for as long as it takes. The unit whose upload failed
# stays on the line, and each pass of the handshake's "U"s that it takes as a line too long for a
# command gets "RESEND BLOCK" once the line is quiet between passes. The next unit is powered up
# only after 26 such answers, 330 s of passes at the 50 ms timer (the timer runs at 4 ms here and
# the unit's quiet time is scaled with it), and the port still takes it.
# Usage: station_next_unit_wait.sh TVUFLASH TVUFLASH_SIM
set -uo pipefail
tvuflash=$1 sim=$2
work=$(mktemp -d)
export XDG_CONFIG_HOME="$work/config"
sim_pid="" station_pid=""
cleanup() {
  [ -n "$station_pid" ] && kill -KILL "$station_pid" 2>/dev/null
  [ -n "$sim_pid" ] && kill -KILL "$sim_pid" 2>/dev/null
  wait 2>/dev/null
  check_records_and_remove "$work"
}
trap cleanup EXIT
. "$(dirname "$0")/lib/common.sh" || exit 1
{ for ((a = 0; a < 60 * 128; a += 16)); do record 0 "$a" 00112233445566778899AABBCCDDEEFF; done
  record 1 0 ""; } > "$work/fw.h86"

"$sim" --link "$work/unit" --no-pacing --erase-ms 50 --restart-ms 100 --fail-at-block 50 --frame-gap-ms 8 \
  > /dev/null 2> "$work/sim.err" &
sim_pid=$!
for _ in $(seq 100); do [ -e "$work/unit" ] && break; sleep 0.05; done
[ -e "$work/unit" ] || show_fail "$work/sim.err" "tvuflash-sim made no link"
"$tvuflash" station "$work/fw.h86" --port "$work/unit" --count 2 --tick-ms 4 --data-dir "$work/data" \
  --record "$work/units.jsonl" > "$work/out.txt" 2>&1 &
station_pid=$!

answers=0
for _ in $(seq 1500); do
  kill -0 "$station_pid" 2>/dev/null || show_fail "$work/out.txt" "the station ended before the next unit came"
  answers=$(grep -c "a line too long for a command: RESEND BLOCK" "$work/sim.err")
  [ "$answers" -ge 26 ] && break
  sleep 0.1
done
[ "$answers" -ge 26 ] || show_fail "$work/sim.err" "only $answers handshake passes answered by the failed unit"
grep -q "^unit unit 1: Result: upload-failed" "$work/out.txt" || show_fail "$work/out.txt" "the first unit did not fail"

kill -USR1 "$sim_pid"  # the next unit
for _ in $(seq 600); do kill -0 "$station_pid" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$station_pid" 2>/dev/null; then
  grep -q "READY" <(tail -n 20 "$work/sim.err") && echo "the unit answered READY" >&2
  show_fail "$work/out.txt" "the port did not take the unit powered up after $answers passes"
fi
wait "$station_pid"
rc=$?
station_pid=""
[ "$rc" -eq 1 ] || show_fail "$work/out.txt" "exit status $rc, not 1 (one unit failed)"
grep -q "^unit unit 2: Result: success" "$work/out.txt" || show_fail "$work/out.txt" "the next unit did not succeed"
jq -s -e 'length == 2 and .[0].result == "upload-failed" and .[1].result == "success"' "$work/units.jsonl" \
  > /dev/null || show_fail "$work/units.jsonl" "the records"
echo "PASS (the next unit taken after $answers passes)"
