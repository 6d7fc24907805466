#!/usr/bin/env bash
# A captured session replayed as the unit: for each ending (success, erase errors, upload failed,
# time-out, unexpected line, a resend, factory, a line that drops and comes back) the program's
# capture log against tvuflash-sim is replayed by tvuflash-sim --replay, and the program must end
# the same way, having sent the same requests, in the same order, as its new capture log shows. A
# program that asks otherwise than the capture is told the line where they part. The replay ends by
# itself, with status 0 once the capture is played to its end, 1 at a departure. A file that is no
# capture log (a device, a named pipe, a folder) is refused at once.
# Usage: replay_over_pty.sh TVUFLASH TVUFLASH_SIM
set -uo pipefail
tvuflash=$1 sim=$2
work=$(mktemp -d)
export XDG_CONFIG_HOME="$work/config"
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null; wait "$p" 2>/dev/null; done; check_records_and_remove "$work"; }
trap cleanup EXIT
. "$(dirname "$0")/lib/common.sh" || exit 1
hexfile() {  # hexfile BLOCKS > FILE
  local a
  for ((a = 0; a < $1 * 128; a += 16)); do record 0 "$a" 00112233445566778899AABBCCDDEEFF; done
  record 1 0 ""
}
start_sim() {  # start_sim LINK OPTIONS...: a unit behind LINK, its log in LINK.err; its pid in $sim_pid
  local link=$1; shift
  "$sim" --link "$link" "$@" > /dev/null 2> "$link.err" & sim_pid=$!
  pids+=($sim_pid)
  for _ in $(seq 100); do [ -e "$link" ] && break; sleep 0.1; done
  [ -e "$link" ] || show_fail "$link.err" "tvuflash-sim made no device link $link"
}
stop_sim() {  # stop_sim: ends the last unit started; its exit status in $sim_rc
  kill "$sim_pid"; wait "$sim_pid"; sim_rc=$?
}
await_replay() {  # await_replay: a replay ends by itself (124: it did not within 30 s); its status in $sim_rc
  for _ in $(seq 300); do kill -0 "$sim_pid" 2> /dev/null || break; sleep 0.1; done
  if kill -0 "$sim_pid" 2> /dev/null; then
    kill "$sim_pid"; wait "$sim_pid"; sim_rc=124
  else
    wait "$sim_pid"; sim_rc=$?
  fi
}
exchange() {  # exchange LOG: what the program sent, without the times (how the unit's text was cut
  # into reads depends on the machine's load, so the "[in]" lines may differ in how they are split)
  sed 's/^[0-9:]*//' "$1" | grep -a '^\[out\]\|^\[info  \]\|^\[B0-128\]\|^\[B128+ \]'
}
hexfile 6 > "$work/fw.h86"

# run NAME SIM-OPTIONS -- TVUFLASH-ARGS...: captures the session against the virtual unit, then
# replays it and compares.
run() {
  local name=$1 sim_options=() args=()
  shift
  while [ "$1" != "--" ]; do sim_options+=("$1"); shift; done
  shift
  args=("$@")
  mkdir -p "$work/$name/captured" "$work/$name/replayed"
  start_sim "$work/$name/unit" --no-pacing "${sim_options[@]}"
  "$tvuflash" "${args[@]}" --port "$work/$name/unit" --capture --data-dir "$work/$name/captured" \
    > "$work/$name/captured.out" 2>&1
  local rc=$?
  stop_sim
  local log=$work/$name/captured/Capture.txt
  [ -s "$log" ] || fail "$name: no capture log"

  start_sim "$work/$name/replay" --replay "$log"
  "$tvuflash" "${args[@]}" --port "$work/$name/replay" --capture --data-dir "$work/$name/replayed" \
    > "$work/$name/replayed.out" 2>&1
  local replay_rc=$?
  await_replay
  [ "$replay_rc" -eq "$rc" ] || show_fail "$work/$name/replayed.out" "$name: exit status $replay_rc replayed, $rc captured"
  [ "$sim_rc" -eq 0 ] || show_fail "$work/$name/replay.err" "$name: the replay ended with status $sim_rc"
  grep -q "^\[replay\] the capture is played to its end$" "$work/$name/replay.err" ||
    show_fail "$work/$name/replay.err" "$name: the replay did not end as the capture did"
  local want got
  want=$(grep "^Result: " "$work/$name/captured.out") got=$(grep "^Result: " "$work/$name/replayed.out")
  [ -n "$want" ] && [ "$got" = "$want" ] || fail "$name: replayed '$got', captured '$want'"
  exchange "$log" > "$work/$name/captured.exchange"
  exchange "$work/$name/replayed/Capture.txt" > "$work/$name/replayed.exchange"
  diff "$work/$name/captured.exchange" "$work/$name/replayed.exchange" > "$work/$name/diff" ||
    show_fail "$work/$name/diff" "$name: the program's requests replayed differ from those captured"
  grep -q "^\[replay\] stopped: \([0-9]*\) of \1 requests as in the capture$" "$work/$name/replay.err" ||
    show_fail "$work/$name/replay.err" "$name: not every request was met"
  echo "$name: $want"
}

run success -- upload "$work/fw.h86"
run erase-errors --erase-errors 3 -- upload "$work/fw.h86"
run upload-failed --fail-at-block 3 -- upload "$work/fw.h86"
run timeout --silent-from-block 3 -- upload "$work/fw.h86" --give-up-after 2
run unexpected-line --unknown-line-at-block 2 -- upload "$work/fw.h86"
run resend --corrupt-block 2 -- upload "$work/fw.h86"
run factory --jumpers -- factory --yes --stand-in-images
# The line drops for 1 s at block 1000: the replay drops it where the capture lost it, for as long.
# Only an upload whose end asks the unit for its checksum waits for a lost line: 2000 blocks.
python3 - "$work/large.h86" <<'PY'
import sys
def rec(t, a, data):
    b = bytes([len(data), (a >> 8) & 255, a & 255, t]) + data
    return ":" + b.hex().upper() + "%02X" % (-sum(b) & 255) + "\r\n"
out = []
for a in range(0, 2000 * 128, 16):
    if a % 0x10000 == 0:
        out.append(rec(4, 0, bytes([0, a >> 16])))
    out.append(rec(0, a & 0xFFFF, bytes((a + i) & 255 for i in range(16))))
out.append(rec(1, 0, b""))
open(sys.argv[1], "w", newline="").write("".join(out))
PY
run line-drop --relink-after-block 1000 --relink-gap 1 -- upload "$work/large.h86" --fast
grep -q "^  line back after [0-9.]* s, the upload goes on$" "$work/line-drop/replayed.out" ||
  show_fail "$work/line-drop/replayed.out" "line-drop: the replayed line did not drop and come back"
! grep -q "no answer to block" "$work/line-drop/replayed.out" ||
  show_fail "$work/line-drop/replayed.out" "line-drop: the replay left the program to its own time-out"
grep -q "^\[replay\] the line drops for 1\.[0-9] s, as in the capture$" "$work/line-drop/replay.err" ||
  show_fail "$work/line-drop/replay.err" "line-drop: the replay did not tell the drop"
grep -q "^Result: timeout" "$work/timeout/captured.out" || fail "the time-out run did not time out"
grep -q "^Result: upload-failed" "$work/upload-failed/captured.out" || fail "the failed upload did not fail"

# --- a program that departs from the capture: another input file ---------------------------
hexfile 7 > "$work/other.h86"
start_sim "$work/depart" --replay "$work/success/captured/Capture.txt"
"$tvuflash" upload "$work/other.h86" --port "$work/depart" --give-up-after 2 > "$work/depart.out" 2>&1
rc=$?
await_replay
# The replay ends at the departure: the program finds its line gone.
[ "$rc" -eq 1 ] || show_fail "$work/depart.out" "departing program: exit status $rc, expected 1"
[ "$sim_rc" -eq 1 ] || show_fail "$work/depart.err" "the replay of a departing program ended with status $sim_rc, expected 1"
line=$(grep -an "UPLOAD DONE" "$work/success/captured/Capture.txt" | cut -d: -f1)
grep -q "^\[replay\] the program departs from the capture at line $line: the capture has \"UPLOAD DONE\[cr\]\"" \
  "$work/depart.err" || show_fail "$work/depart.err" "the departure is not reported at line $line"

# --- usage ----------------------------------------------------------------------------------
printf 'nothing of a log\r\n' > "$work/junk.txt"
"$sim" --replay "$work/junk.txt" > /dev/null 2> "$work/junk.err"; rc=$?
[ "$rc" -eq 2 ] || show_fail "$work/junk.err" "a file that is no capture log: exit status $rc, expected 2"
"$sim" --replay "$work/none.txt" > /dev/null 2>&1; rc=$?
[ "$rc" -eq 2 ] || fail "a capture log that is not there: exit status $rc, expected 2"
# A log whose line was lost needs the name under which the program finds the line again.
"$sim" --replay "$work/line-drop/captured/Capture.txt" > /dev/null 2> "$work/nolink.err"; rc=$?
[ "$rc" -eq 2 ] && grep -q "its replay needs --link" "$work/nolink.err" ||
  show_fail "$work/nolink.err" "a log with a lost line replayed without --link: exit status $rc, expected 2"
# What is no capture log is refused at once: /dev/zero grew without end, a named pipe held the open.
mkfifo "$work/fifo"
for f in /dev/zero "$work/fifo" "$work"; do
  timeout 20 "$sim" --replay "$f" > /dev/null 2> "$work/hostile.err"; rc=$?
  [ "$rc" -eq 2 ] || show_fail "$work/hostile.err" "--replay $f: exit status $rc, expected 2 (124: it read or waited for ever)"
  grep -q "^error: $f: is a .*, not a capture log$" "$work/hostile.err" || show_fail "$work/hostile.err" "--replay $f: no refusal"
done
echo "replay: every ending as captured"
