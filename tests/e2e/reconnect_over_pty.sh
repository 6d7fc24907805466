#!/usr/bin/env bash
# End to end over real pseudo-terminals, a line that drops in the middle of the block transfer and
# comes back (a USB adapter falling off the bus): tvuflash-sim --relink-after-block closes its pty
# at that block and links a new one under the same name after the gap, its unit still waiting.
#   upload   the demo's 2,112 blocks, the line down for 2 s at block 1000: the upload goes on, the
#            unit's checksum is asked and matches, the unit's flash equals the image, exit 0, the
#            record counts one reconnect, the capture log marks the gap
#   station  three ports, each line down once for 2 s at its own block: every unit's flash equals
#            the image, exit 0, one reconnect each
#   cut      the line drops after 63 bytes of block 1001 and is back 0.03 s later: the unit drops
#            its part block once the line is quiet and asks again; the flash equals the image
#   late     the line down for 4 s with --reconnect-within 2: port-lost as without the wait, exit 1
#   zero     --reconnect-within 0: the run ends at once as it always did
#   taken-pty   the port given as the unit's /dev/pts/N; once the line drops, another process
#               takes the freed number: the run ends port-lost without opening it, and the
#               process reads nothing
#   taken-link  the same through the user's own link to /dev/pts/N, a link not made anew: the
#               wait runs out, nothing is written to the other process's terminal
# Usage: reconnect_over_pty.sh upload|station|late|zero|taken-pty|taken-link TVUFLASH TVUFLASH_SIM FIRMWARE.h86
set -uo pipefail
case_name=$1 tvuflash=$2 sim=$3 firmware=$4
work=$(mktemp -d)
# The file chooser remembers its directory in the settings directory: keep it out of the real one.
export XDG_CONFIG_HOME="$work/config"
declare -A sim_pid
cleanup() {
  for p in "${sim_pid[@]}"; do kill -KILL "$p" 2>/dev/null; wait "$p" 2>/dev/null; done
  check_records_and_remove "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; [ -f "$work/out.txt" ] && cat "$work/out.txt" >&2; exit 1; }
start_sim() {  # start_sim NAME OPTIONS...
  local name=$1; shift
  "$sim" --link "$work/$name" --no-pacing --restart-ms 200 --erase-ms 100 --dump-flash "$work/$name.bin" "$@" \
    > /dev/null 2> "$work/$name.err" &
  sim_pid[$name]=$!
  for _ in $(seq 100); do [ -e "$work/$name" ] && return; sleep 0.05; done
  fail "tvuflash-sim $name made no device link"
}
stop_sim() {  # stop_sim NAME: ends it cleanly (the flash is dumped)
  kill -INT "${sim_pid[$1]}"; wait "${sim_pid[$1]}" 2>/dev/null; unset "sim_pid[$1]"
}
field() {  # field FILE LINE NAME: a record field, as JSON text
  sed -n "${2}p" "$1" | python3 -c "import json,sys; print(json.dumps(json.load(sys.stdin)['$3']))"
}
cp "$firmware" "$work/fw.h86"

case $case_name in
upload)
  start_sim unit --relink-after-block 1000 --relink-gap 2
  "$tvuflash" upload "$work/fw.h86" --port "$work/unit" --fast --capture --data-dir "$work" \
    --record "$work/units.jsonl" > "$work/out.txt" 2>&1
  rc=$?
  stop_sim unit
  [ "$rc" -eq 0 ] || fail "exit status $rc, expected 0"
  grep -q "^  line lost, waiting for it to come back (1 s)$" "$work/out.txt" || fail "no count of the wait"
  grep -q "^  line back after [0-9.]* s, the upload goes on$" "$work/out.txt" || fail "the line's return not told"
  grep -q "^Result: success, verified: Checksums match" "$work/out.txt" || fail "no verified success"
  grep -q "block 1000 arrived: the line drops for" "$work/unit.err" || fail "the virtual unit's line did not drop"
  cmp "$work/unit.bin" "$work/fw.BIN" || fail "the unit's flash differs from the image"
  [ "$(field "$work/units.jsonl" 1 reconnects)" = 1 ] || fail "the record does not count one reconnect"
  [ "$(field "$work/units.jsonl" 1 verified)" = true ] || fail "the record is not verified"
  grep -Eq "\[line\]lost at block 1000 of 2112; waiting up to 30 s for it to come back" "$work/Capture.txt" ||
    fail "the capture log does not mark the loss"
  grep -Eq "\[line\]back after [0-9.]+ s: waiting for a quiet line" "$work/Capture.txt" ||
    fail "the capture log does not mark the return"
  grep -Eq "\[line\](quiet for [0-9.]+ s: block 1000 again|the unit asked: answering the unit's request)" \
    "$work/Capture.txt" || fail "the capture log does not mark the end of the quiet wait"
  [ "$(field "$work/units.jsonl" 1 resumed)" = true ] || fail "the record does not say it was resumed"
  grep -q "; resumed after the line was lost once$" "$work/out.txt" || fail "the result line does not say it was resumed"
  ;;
cut)
  start_sim unit --relink-after-block 1000 --relink-cut 63 --relink-gap 0.03
  "$tvuflash" upload "$work/fw.h86" --port "$work/unit" --fast --capture --data-dir "$work" \
    --record "$work/units.jsonl" > "$work/out.txt" 2>&1
  rc=$?
  stop_sim unit
  [ "$rc" -eq 0 ] || fail "exit status $rc, expected 0"
  grep -q "block 1000 arrived and 63 bytes of the next: the line drops" "$work/unit.err" ||
    fail "the virtual unit's line did not drop in the middle of a block"
  grep -q "^Result: success, verified: Checksums match.*; resumed after the line was lost once$" "$work/out.txt" ||
    fail "no verified, resumed success"
  cmp "$work/unit.bin" "$work/fw.BIN" || fail "the unit's flash differs from the image"
  grep -Eq "\[line\]back after [0-9.]+ s: waiting for a quiet line" "$work/Capture.txt" ||
    fail "the capture log does not mark the quiet wait"
  ;;
station)
  start_sim portA --relink-after-block 500 --relink-gap 2
  start_sim portB --relink-after-block 900 --relink-gap 2
  start_sim portC --relink-after-block 1500 --relink-gap 2
  "$tvuflash" station "$work/fw.h86" --port "$work/portA" --port "$work/portB" --port "$work/portC" \
    --fast --tick-ms 3 --data-dir "$work/data" --record "$work/units.jsonl" > "$work/out.txt" 2>&1
  rc=$?
  for p in portA portB portC; do stop_sim $p; done
  [ "$rc" -eq 0 ] || fail "exit status $rc, expected 0"
  [ "$(wc -l < "$work/units.jsonl")" -eq 3 ] || fail "not three records"
  for n in 1 2 3; do
    [ "$(field "$work/units.jsonl" $n result)" = '"success"' ] || fail "record $n is no success"
    [ "$(field "$work/units.jsonl" $n reconnects)" = 1 ] || fail "record $n does not count one reconnect"
  done
  for p in portA portB portC; do
    grep -q "^$p unit 1: line lost, waiting for it to come back (1 s)$" "$work/out.txt" || fail "$p: no count of the wait"
    cmp "$work/$p.bin" "$work/fw.BIN" || fail "$p: the unit's flash differs from the image"
  done
  ;;
late|zero)
  if [ "$case_name" = late ]; then
    start_sim unit --relink-after-block 300 --relink-gap 4
    within=2
  else
    start_sim unit --relink-after-block 300 --relink-gap 1
    within=0
  fi
  start=$(date +%s%N)
  "$tvuflash" upload "$work/fw.h86" --port "$work/unit" --fast --reconnect-within $within --data-dir "$work" \
    --record "$work/units.jsonl" > "$work/out.txt" 2>&1
  rc=$?
  took_ms=$(( ($(date +%s%N) - start) / 1000000 ))
  [ "$rc" -eq 1 ] || fail "exit status $rc, expected 1"
  grep -Eq "^Port lost on $work/unit at block 300 of 2112: the unit has no working firmware$" "$work/out.txt" ||
    fail "no lost-port message"
  [ "$(field "$work/units.jsonl" 1 result)" = '"port-lost"' ] || fail "the record is no port-lost"
  [ "$(field "$work/units.jsonl" 1 reconnects)" = 0 ] || fail "the record counts a reconnect"
  if [ "$case_name" = late ]; then
    grep -q "^  line lost, waiting for it to come back (1 s)$" "$work/out.txt" || fail "no count of the wait"
    grep -q "waiting for it to come back (2 s)" "$work/out.txt" && fail "waited past --reconnect-within"
  else
    grep -q "waiting for it to come back" "$work/out.txt" && fail "waited with --reconnect-within 0"
  fi
  echo "ended after ${took_ms} ms"
  ;;
taken-pty|taken-link)
  start_sim unit --relink-after-block 300 --relink-gap 60
  pts=$(readlink -f "$work/unit")
  if [ "$case_name" = taken-pty ]; then
    port=$pts
  else
    ln -s "$pts" "$work/mylink"
    port=$work/mylink
  fi
  # The other process: takes the number as soon as it is free, then counts what arrives on it.
  python3 - "$pts" "$work" <<'PY' &
import os, select, sys, time
target, work = sys.argv[1], sys.argv[2]
held, master = [], None
deadline = time.time() + 60
while master is None and time.time() < deadline:
    if os.path.exists(target):
        time.sleep(0.002)
        continue
    m, s = os.openpty()
    if os.ttyname(s) == target:
        master = m
    else:
        held.append((m, s))  # a lower number: keep it, so the next one comes closer
for m, s in held:
    os.close(m); os.close(s)
if master is None:
    open(work + "/got", "w").write("never taken\n")
    sys.exit(0)
open(work + "/taken", "w").close()
got = 0
while not os.path.exists(work + "/stop") and time.time() < deadline:
    ready, _, _ = select.select([master], [], [], 0.1)
    if ready:
        try:
            got += len(os.read(master, 4096))
        except OSError:
            break
open(work + "/got", "w").write("%d\n" % got)
PY
  taker=$!
  "$tvuflash" upload "$work/fw.h86" --port "$port" --fast --reconnect-within 5 --capture --data-dir "$work" \
    --record "$work/units.jsonl" > "$work/out.txt" 2>&1
  rc=$?
  touch "$work/stop"
  wait "$taker"
  [ -f "$work/taken" ] || fail "the other process never got $pts: $(cat "$work/got" 2>/dev/null)"
  [ "$(cat "$work/got")" = 0 ] || fail "$(cat "$work/got") bytes were written into the other process's terminal"
  [ "$rc" -eq 1 ] || fail "exit status $rc, expected 1"
  grep -Eq "^Port lost on .* at block 300 of 2112: the unit has no working firmware$" "$work/out.txt" ||
    fail "no lost-port message"
  [ "$(field "$work/units.jsonl" 1 result)" = '"port-lost"' ] || fail "the record is no port-lost"
  [ "$(field "$work/units.jsonl" 1 reconnects)" = 0 ] || fail "the record counts a reconnect"
  if [ "$case_name" = taken-pty ]; then
    grep -Eq "\[line\]not taken back: $pts is a pseudo-terminal" "$work/Capture.txt" ||
      fail "the capture log does not say why the line was not taken back"
  fi
  ;;
*)
  fail "unknown case $case_name"
  ;;
esac
echo "PASS"
