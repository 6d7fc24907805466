#!/usr/bin/env bash
# tvuflash station's exit statuses and per-port files: 0 when every unit succeeded (each COM port
# remembering itself in its own directory's commsUP.txt), 1 when a port did not open, 2 for usage
# and input errors, 130 after Ctrl-C with every port and file closed and the summary printed.
# Usage: station_exit_statuses.sh TVUFLASH TVUFLASH_SIM
set -uo pipefail
tvuflash=$1 sim=$2
work=$(mktemp -d)
export XDG_CONFIG_HOME="$work/config"
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null; wait "$p" 2>/dev/null; done; check_records_and_remove "$work"; }
trap cleanup EXIT
. "$(dirname "$0")/lib/common.sh" || exit 1
expect_rc() {  # expect_rc WANT NAME COMMAND...
  local want=$1 name=$2; shift 2
  "$@" > "$work/$name.out" 2>&1; local rc=$?
  [ "$rc" -eq "$want" ] || { cat "$work/$name.out"; fail "$name: exit status $rc, expected $want"; }
}
{ for ((a = 0; a < 40 * 128; a += 16)); do record 0 "$a" 00112233445566778899AABBCCDDEEFF; done
  record 1 0 ""; } > "$work/small.h86"
fast=(--sim-no-pacing --tick-ms 5)

# Every unit succeeded: 0. Two virtual units, two units each (power-cycled between them); the
# input and the data directory named relative to where the station was started.
( cd "$work" && expect_rc 0 simulate "$tvuflash" station small.h86 --simulate 2 --count 2 "${fast[@]}" --data-dir d0 ) \
  || exit 1
grep -Eq "^all +4 +4 +0$" "$work/simulate.out" || { cat "$work/simulate.out"; fail "simulate: not 4 units ok"; }
[ -d "$work/d0/sim1" ] && [ -d "$work/d0/sim2" ] || fail "simulate: no directory per port"

# Fast transfer on a station: two paced virtual units, each block answered when it is asked for.
expect_rc 0 fastmode "$tvuflash" station "$work/small.h86" --simulate 2 --fast --data-dir "$work/d8"
grep -Eq "^all +2 +2 +0$" "$work/fastmode.out" || { cat "$work/fastmode.out"; fail "--fast: not 2 units ok"; }

# COM ports through the port map: each remembers itself in its own directory.
for n in 3 4; do
  "$sim" --link "$work/com$n" --no-pacing > /dev/null 2>&1 & pids+=($!)
done
for n in 3 4; do for _ in $(seq 100); do [ -e "$work/com$n" ] && break; sleep 0.05; done; done
TVUFLASH_COM3="$work/com3" TVUFLASH_COM4="$work/com4" \
  expect_rc 0 comports "$tvuflash" station "$work/small.h86" --port COM3 --port com4 --tick-ms 5 --data-dir "$work/d1"
for n in 3 4; do
  # COM3 is a device name on Windows: its folder is COM3_ on every system.
  [ "$(head -c 2 "$work/d1/COM${n}_/commsUP.txt")" = "$n," ] || fail "COM$n: its commsUP.txt does not hold COM$n"
done
[ ! -e "$work/d1/commsUP.txt" ] || fail "the ports fought over one commsUP.txt"

# A port that does not open: that port fails, the other one is done all the same: 1.
"$sim" --link "$work/good" --no-pacing > /dev/null 2>&1 & pids+=($!)
for _ in $(seq 100); do [ -e "$work/good" ] && break; sleep 0.05; done
expect_rc 1 noport "$tvuflash" station "$work/small.h86" --port "$work/no-such-device" --port "$work/good" \
  --tick-ms 5 --data-dir "$work/d2" --record "$work/noport.jsonl"
grep -Eq "^no-such-device +1 +0 +1 .* port-not-open$" "$work/noport.out" || { cat "$work/noport.out"; fail "noport: no failed port"; }
grep -Eq "^good +1 +1 +0 " "$work/noport.out" || { cat "$work/noport.out"; fail "noport: the good port was not done"; }
# Why it did not open, as the driver found it.
grep -q "no-such-device.*no such device" "$work/noport.out" || { cat "$work/noport.out"; fail "noport: no reason given"; }
# ... in the unit's result line, under the summary's table and in the record's message, with the
# serial devices that are there.
said="Port did not open on $work/no-such-device at 38400 baud. Device $work/no-such-device: no such device. "
grep -qF "no-such-device unit 1: Result: port-not-open: $said" "$work/noport.out" \
  || { cat "$work/noport.out"; fail "noport: the result line does not say why"; }
grep -qF "no-such-device: $said" "$work/noport.out" || { cat "$work/noport.out"; fail "noport: the summary does not say why"; }
jq -s -e --arg said "$said" 'map(select(.port == "no-such-device")) | length == 1 and (.[0].message | startswith($said)
  and test("Serial devices on this system: |This system has no serial devices"))' "$work/noport.jsonl" > /dev/null \
  || { cat "$work/noport.jsonl"; fail "noport: the record's message does not say why"; }

# --json: standard output holds each unit's record as one JSON line and nothing else; --quiet:
# only the summary.
"$tvuflash" station "$work/small.h86" --simulate 2 --count 2 "${fast[@]}" --data-dir "$work/d6" --json \
  > "$work/json.out" 2> "$work/json.err" || { cat "$work/json.out" "$work/json.err"; fail "json: failed"; }
[ "$(wc -l < "$work/json.out")" -eq 4 ] || { cat "$work/json.out"; fail "json: not one line per unit"; }
jq -s -e 'length == 4 and all(.result == "success" and .blocks == 40 and .verified == false and .kind == "main")
  and ([.[].port] | sort == ["sim1", "sim1", "sim2", "sim2"])' "$work/json.out" > /dev/null \
  || { cat "$work/json.out"; fail "json: the records do not parse back as the units done"; }
grep -Eq "^all +4 +4 +0$" "$work/json.err" || fail "json: no summary on standard error"
expect_rc 0 quiet "$tvuflash" station "$work/small.h86" --simulate 1 "${fast[@]}" --data-dir "$work/d7" --quiet
[ "$(head -1 "$work/quiet.out" | awk '{ print $1 }')" = port ] && [ "$(wc -l < "$work/quiet.out")" -eq 3 ] \
  || { cat "$work/quiet.out"; fail "quiet: more than the summary"; }

# A block the unit refuses every time is given up after --max-resends: that unit fails, 1.
"$sim" --link "$work/noisy" --no-pacing --corrupt-fraction 1 > /dev/null 2>&1 & pids+=($!)
for _ in $(seq 100); do [ -e "$work/noisy" ] && break; sleep 0.05; done
expect_rc 1 resends "$tvuflash" station "$work/small.h86" --port "$work/noisy" --max-resends 3 --tick-ms 5 \
  --data-dir "$work/d8"
grep -q "^noisy unit 1: Result: upload-failed: Block 1 was sent again 3 times in a row" "$work/resends.out" \
  || { cat "$work/resends.out"; fail "resends: not given up after 3"; }

# Usage and input errors: 2, before any port is touched. A record file that cannot be written is
# one of them: the station does not start a unit it could not record.
printf ':0400000012345678E9\r\n:00000001FF\r\n' > "$work/bad.h86"
expect_rc 2 noports "$tvuflash" station "$work/small.h86"
expect_rc 2 both "$tvuflash" station "$work/small.h86" --port COM1 --simulate 1
expect_rc 2 baud "$tvuflash" station "$work/small.h86" --simulate 1 --baud 19200
expect_rc 2 count "$tvuflash" station "$work/small.h86" --simulate 1 --count -1
expect_rc 2 missing "$tvuflash" station "$work/nothere.h86" --simulate 1
grep -q "nothere.h86: no such file" "$work/missing.out" || { cat "$work/missing.out"; fail "missing: not said"; }
# What is no file is named for what it is, as upload names it.
mkdir "$work/indir.h86" && mkfifo "$work/pipe.h86"
for kind in "indir.h86:is a directory, not a file" "pipe.h86:is a named pipe (FIFO), not a file" \
    "/dev/null:is a character device, not a file" "/dev/zero:is a character device, not a file"; do
  input=${kind%%:*} said=${kind#*:}
  [[ $input == /* ]] || input="$work/$input"
  expect_rc 2 notafile timeout 10 "$tvuflash" station "$input" --simulate 1 --data-dir "$work/d6"
  grep -qF "error: $input: $said" "$work/notafile.out" || { cat "$work/notafile.out"; fail "$input: not said what it is"; }
  expect_rc 2 notafile timeout 10 "$tvuflash" upload "$input" --simulate --data-dir "$work/d6"
  grep -qF "error: $input: $said" "$work/notafile.out" || { cat "$work/notafile.out"; fail "upload $input: not said"; }
done
expect_rc 2 twice "$tvuflash" station "$work/small.h86" --port COM3 --port com3
grep -q "given twice" "$work/twice.out" || fail "twice: no reason given"
# Each --port takes one port: the input is not taken for a second one.
expect_rc 2 oneport "$tvuflash" station --port "$work/good" "$work/other" "$work/small.h86"
mkdir "$work/adir"
# A port another program holds when the station starts, with --count 0: tried again every second
# as a lost port is, and done once it is free.
"$sim" --link "$work/held" --no-pacing > /dev/null 2>&1 & pids+=($!)
for _ in $(seq 100); do [ -e "$work/held" ] && break; sleep 0.05; done
flock "$(readlink -f "$work/held")" sleep 2 & holder=$!
pids+=("$holder")
sleep 0.2
"$tvuflash" station "$work/small.h86" --port "$work/held" --count 0 --tick-ms 5 --data-dir "$work/d7" \
  > "$work/held.out" 2>&1 &
st=$!
for _ in $(seq 200); do grep -q "^held unit 1: Result: success" "$work/held.out" && break; sleep 0.05; done
kill -INT "$st"; wait "$st"
grep -Eq "^held unit 1: Port did not open on $work/held at 38400 baud\. Device $work/held: busy: another program has it open \(process .*flock.*\)\. Close that program, or choose another port; trying it again every second$" "$work/held.out" \
  || { cat "$work/held.out"; fail "held: the busy port was not tried again"; }
grep -q "^held unit 1: port open again$" "$work/held.out" || { cat "$work/held.out"; fail "held: not opened again"; }
grep -q "^held unit 1: Result: success" "$work/held.out" || { cat "$work/held.out"; fail "held: no unit done"; }

expect_rc 2 record "$tvuflash" station "$work/small.h86" --simulate 1 --record "$work/adir" --data-dir "$work/d5"
grep -q "^error: .*adir" "$work/record.out" || { cat "$work/record.out"; fail "record: the file not named"; }
grep -q "unit 1: waiting" "$work/record.out" && fail "record: a unit was started without a record file"
expect_rc 2 badhex "$tvuflash" station "$work/bad.h86" --simulate 1 --data-dir "$work/d3"
grep -q "line 1: record checksum is E9, expected E8" "$work/badhex.out" || { cat "$work/badhex.out"; fail "bad record not named"; }

# Ctrl-C while units go on without end (--count 0): 130, with the summary of the units done.
"$tvuflash" station "$work/small.h86" --simulate 2 --count 0 --data-dir "$work/d4" --capture > "$work/int.out" 2>&1 &
st=$!
for _ in $(seq 300); do grep -q "^sim2 unit 2: sending" "$work/int.out" && break; sleep 0.05; done
kill -INT "$st"; wait "$st"; rc=$?
[ "$rc" -eq 130 ] || { cat "$work/int.out"; fail "Ctrl-C: exit status $rc, expected 130"; }
grep -Eq "^sim2 unit 2: Result: stopped: Stopped at block [0-9]+ of 40; the unit has no working firmware$" "$work/int.out" \
  || { cat "$work/int.out"; fail "Ctrl-C: no word of where sim2 stopped"; }
grep -Eq "^sim2 +2 +1 +1 .* stopped$" "$work/int.out" || { cat "$work/int.out"; fail "Ctrl-C: no summary"; }
# Each port's capture log was closed whole: its last line is complete.
for p in sim1 sim2; do
  [ "$(tail -c 2 "$work/d4/$p/Capture.txt" | od -An -c | tr -d ' ')" = '\r\n' ] || fail "$p: capture log not closed whole"
done
echo "PASS"
