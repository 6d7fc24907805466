#!/usr/bin/env bash
# End to end: tvuflash station against four virtual units, each a tvuflash-sim on its own
# pseudo-terminal, two units per port (the virtual unit power-cycled, or replaced, between them):
#   portA  a sound unit: both units succeed
#   portB  a unit whose flash checksum comes back wrong: both units fail the check
#   portC  a unit that falls silent mid-transfer (given up after --give-up-after), then a sound one
#   portD  a unit unplugged mid-transfer (its pty closed), then a sound one on the same port (no
#          wait for the line to come back: the next unit is another one)
#   portE  no unit answers for many handshake windows (the port keeps waiting), then two sound ones
# Each successful unit's flash equals the image, each port's capture log holds only its own
# traffic, the record file holds exactly one valid line per unit with its result, and the station
# ends with exit status 1. The timer runs at 3 ms instead of 50 (the units are not paced), which
# makes every limit counted in ticks shorter too: --give-up-after 20 gives up after 1.2 s.
# Usage: station_over_pty.sh TVUFLASH TVUFLASH_SIM FIRMWARE.h86
set -uo pipefail
tvuflash=$1 sim=$2 firmware=$3
work=$(mktemp -d)
# The file chooser remembers its directory in the settings directory: keep it out of the real one.
export XDG_CONFIG_HOME="$work/config"
declare -A sim_pid
station_pid=""
cleanup() {
  [ -n "$station_pid" ] && kill -KILL "$station_pid" 2>/dev/null
  for p in "${sim_pid[@]}"; do kill -KILL "$p" 2>/dev/null; wait "$p" 2>/dev/null; done
  check_records_and_remove "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; [ -f "$work/out.txt" ] && cat "$work/out.txt" >&2; exit 1; }
start_sim() {  # start_sim NAME FLASH-DUMP OPTIONS...
  local name=$1 dump=$2; shift 2
  "$sim" --link "$work/$name" --no-pacing --restart-ms 200 --erase-ms 100 --version-text "$name-v1" \
    --dump-flash "$dump" "$@" > /dev/null 2> "$work/$name.err" &
  sim_pid[$name]=$!
  for _ in $(seq 100); do [ -e "$work/$name" ] && return; sleep 0.05; done
  fail "tvuflash-sim $name made no device link"
}
stop_sim() {  # stop_sim NAME: ends it cleanly (the flash is dumped)
  kill -INT "${sim_pid[$1]}"; wait "${sim_pid[$1]}" 2>/dev/null; unset "sim_pid[$1]"
}
seen() { grep -q "$1" "$work/out.txt"; }

cp "$firmware" "$work/fw.h86"
start_sim portA "$work/flashA.bin"
start_sim portB "$work/flashB.bin" --wrong-flash-checksum
start_sim portC "$work/flashC.bin" --silent-at-block 300
start_sim portD "$work/flashD1.bin"
# With the jumpers fitted and the chip silent, nothing on portE answers "U".
start_sim portE "$work/flashE.bin" --jumpers --silent-chip

"$tvuflash" station "$work/fw.h86" --port "$work/portA" --port "$work/portB" --port "$work/portC" \
  --port "$work/portD" --port "$work/portE" --count 2 --tick-ms 3 --give-up-after 20 --reconnect-within 0 --capture --data-dir "$work/data" --record "$work/units.jsonl" \
  > "$work/out.txt" 2> "$work/err.txt" &
station_pid=$!

# The operator at the bench: a finished unit is taken off and the next one connected (the virtual
# unit power-cycled); portD's unit is unplugged mid-transfer and another one plugged in.
done_a="" done_b="" done_c="" done_d="" plugged_d="" plugged_e="" done_e=""
for _ in $(seq 1800); do
  kill -0 "$station_pid" 2>/dev/null || break
  if [ -z "$done_a" ] && seen "^portA unit 1: Result: success"; then kill -USR1 "${sim_pid[portA]}"; done_a=1; fi
  # portE's first unit is connected once portA has done a whole unit: many handshake windows.
  if [ -n "$done_a" ] && [ -z "$plugged_e" ]; then kill -USR2 "${sim_pid[portE]}"; plugged_e=1; fi
  if [ -z "$done_e" ] && seen "^portE unit 1: Result: success"; then kill -USR1 "${sim_pid[portE]}"; done_e=1; fi
  if [ -z "$done_b" ] && seen "^portB unit 1: Result: checksums-different"; then kill -USR1 "${sim_pid[portB]}"; done_b=1; fi
  if [ -z "$done_c" ] && seen "^portC unit 1: Result: timeout"; then kill -USR1 "${sim_pid[portC]}"; done_c=1; fi
  if [ -z "$done_d" ] && seen "^portD unit 1: block 500 of"; then
    # Unplugged: the unit's side of the line closes at once. Its stale name goes with it, so the
    # station cannot open a pseudo-terminal that another program has been given meanwhile.
    kill -KILL "${sim_pid[portD]}"; wait "${sim_pid[portD]}" 2>/dev/null; rm -f "$work/portD"
    unset "sim_pid[portD]"; done_d=1
  fi
  if [ -n "$done_d" ] && [ -z "$plugged_d" ] && seen "^portD unit 1: port lost"; then
    start_sim portD "$work/flashD2.bin"; plugged_d=1
  fi
  sleep 0.05
done
kill -0 "$station_pid" 2>/dev/null && fail "the station still runs after 90 s"
wait "$station_pid"; rc=$?
station_pid=""
cat "$work/out.txt"
[ -s "$work/err.txt" ] && { echo "--- standard error:"; cat "$work/err.txt"; }
[ "$rc" -eq 1 ] || fail "exit status $rc, expected 1"

# What each unit's run came to, as the station printed it.
expect_line() { grep -Eq "$1" "$work/out.txt" || fail "no line like: $1"; }
expect_line "^portA unit 1: Result: success, verified: Checksums match, Upload successful$"
expect_line "^portA unit 2: Result: success, verified: "
expect_line "^portB unit 1: Result: checksums-different: Checksums different, Upload failed$"
expect_line "^portB unit 2: Result: checksums-different: "
expect_line "^portC unit 1: Result: timeout: No answer from the unit for 20 seconds \\(failed at block [0-9]+ of 2112, [0-9]+ sent\\)$"
expect_line "^portC unit 2: Result: success, verified: "
expect_line "^portD unit 1: Result: port-lost: Port lost on $work/portD at block [0-9]+ of 2112: the unit has no working firmware$"
expect_line "^portD unit 2: Result: success, verified: "
expect_line "^portE unit 1: Result: success, verified: "
expect_line "^portE unit 2: Result: success, verified: "
[ "$(grep -c "Result: " "$work/out.txt")" -eq 10 ] || fail "not one result per unit"
expect_line "^portA +2 +2 +0 "
expect_line "^portB +2 +0 +2 "
expect_line "^portC +2 +1 +1 "
expect_line "^portD +2 +1 +1 "
expect_line "^portE +2 +2 +0 "

# Each successful unit's flash is the image the station built.
for s in portA portB portC portD portE; do stop_sim "$s"; done
for f in flashA flashC flashD2 flashE; do
  cmp -s "$work/$f.bin" "$work/fw.BIN" || fail "$f: the unit's flash differs from the image"
done

# Each port's capture log in its own directory, holding that port's traffic only: its own unit's
# version answers, no other unit's, and one handshake per unit that answered.
for p in portA portB portC portD portE; do
  [ -f "$work/data/$p/Capture.txt" ] || fail "$p: no capture log in its directory"
  # Record lines end in CR LF; the checks read them without the CR.
  log="$work/$p.capture"
  tr -d '\r' < "$work/data/$p/Capture.txt" > "$log"
  grep -a -q "SWR=$p-v1" "$log" || fail "$p: its unit's answers are not in its capture log"
  for other in portA portB portC portD portE; do
    [ "$other" = "$p" ] && continue
    grep -a -q "$other-v1" "$log" && fail "$p: its capture log holds $other's traffic"
  done
  gos=$(grep -a -c '\[out\]GO\[cr\]$' "$log")
  [ "$gos" -eq 2 ] || fail "$p: $gos handshakes in its capture log, expected 2"
done
# portE's handshake ran out and was started again while no unit was there: the log has the
# first pass and then one line per pass with their count.
windows=$(tr -d '\r' < "$work/data/portE/Capture.txt" | grep -a -c '\[wait\]no unit answered; handshake passes so far: ')
[ "$windows" -ge 2 ] || fail "portE: the handshake ran out $windows times, expected the port to wait through several"
# The record: one valid JSON line per unit, with the right result, in the file's whole lines.
rec="$work/units.jsonl"
[ -f "$rec" ] || fail "no record file"
[ "$(tail -c 1 "$rec" | od -An -c | tr -d ' ')" = '\n' ] || fail "the record file ends in half a line"
[ "$(wc -l < "$rec")" -eq 10 ] || { cat "$rec"; fail "$(wc -l < "$rec") record lines, expected 10"; }
while IFS= read -r line; do
  jq -e 'type == "object"' <<< "$line" > /dev/null || fail "not a JSON object: $line"
done < "$rec"
got=$(jq -r '.port + " " + .result' "$rec" | sort | uniq -c | awk '{ print $2 " " $3 " " $1 }' | tr '\n' ';')
want="portA success 2;portB checksums-different 2;portC success 1;portC timeout 1;portD port-lost 1;portD success 1;portE success 2;"
[ "$got" = "$want" ] || fail "record results: $got, expected $want"
sha=$(sha256sum "$work/fw.h86" | cut -d' ' -f1)
jq -e --arg sha "$sha" --arg input "$work/fw.h86" --arg work "$work" '
  .input == $input and .input_sha256 == $sha and .blocks == 2112 and .kind == "main" and .baud == 38400
  and .device == $work + "/" + .port and (.verified == (.result == "success"))
  and (if .result == "checksums-different" then .unit_checksum != .file_checksum else true end)' "$rec" \
  | grep -qv true && { cat "$rec"; fail "a record's fields are wrong"; }
echo "PASS"
