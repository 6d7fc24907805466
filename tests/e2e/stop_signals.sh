#!/usr/bin/env bash
# A closed output and a hang-up end a run as Ctrl-C does, never by killing the program: the
# station's standard output read by `head -n1`, the station's terminal closed, the plain log
# piped into `head`, an upload sent SIGHUP or SIGPIPE. Each time: exit status 130, a record for
# every unit that was finished or in progress (the one in progress as "stopped"), and the
# summary where it can still go.
# Usage: stop_signals.sh TVUFLASH TVUFLASH_SIM
set -uo pipefail
tvuflash=$1 sim=$2
work=$(mktemp -d)
export XDG_CONFIG_HOME="$work/config"
pids=()
cleanup() { for p in "${pids[@]}"; do kill -KILL "$p" 2>/dev/null; wait "$p" 2>/dev/null; done; check_records_and_remove "$work"; }
trap cleanup EXIT
. "$(dirname "$0")/lib/common.sh" || exit 1
command -v jq > /dev/null || fail "jq is needed to read the records"
command -v socat > /dev/null || fail "socat is needed for a terminal that hangs up"
{ for ((a = 0; a < 300 * 128; a += 16)); do record 0 "$a" 00112233445566778899AABBCCDDEEFF; done
  record 1 0 ""; } > "$work/fw.h86"
"$tvuflash" convert "$work/fw.h86" --data-dir "$work" > /dev/null 2>&1 || fail "the input could not be converted"
start_sim() {  # start_sim NAME OPTIONS...: a virtual unit behind $work/NAME
  local name=$1; shift
  rm -f "$work/$name"
  "$sim" --link "$work/$name" --no-pacing --restart-ms 100 --erase-ms 50 "$@" > /dev/null 2>&1 & pids+=($!)
  for _ in $(seq 100); do [ -e "$work/$name" ] && return; sleep 0.05; done
  fail "tvuflash-sim made no device link $name"
}
# Three ports: a unit whose upload fails at once, a sound one, and one that hangs at block 5 and
# is still in progress when the station is ended.
bench() {
  start_sim failing --fail-at-block 2
  start_sim sound
  start_sim hung --silent-at-block 5
}
ports=(--port "$work/failing" --port "$work/sound" --port "$work/hung")
# check_station_records FILE: the three units, the hung one stopped in its transfer.
check_station_records() {
  local got
  got=$(jq -r '.port + " " + .result' "$1" | sort | tr '\n' ';')
  [ "$got" = "failing upload-failed;hung stopped;sound success;" ] || show_fail "$1" "records: $got"
  jq -e 'select(.port == "hung") | .message | test("^Stopped at block [0-9]+ of 300; the unit has no working firmware$")' \
    "$1" > /dev/null || show_fail "$1" "the hung unit's record does not say where it stopped"
}

# --- station --json | head -n1: the reader goes after the first record -----------------------
bench
"$tvuflash" station "$work/fw.TVU" "${ports[@]}" --count 0 --tick-ms 3 --data-dir "$work/data" --json \
  --record "$work/pipe.jsonl" 2> "$work/pipe.err" | head -n1 > "$work/pipe.out"
rc=${PIPESTATUS[0]}
[ "$rc" -eq 130 ] || show_fail "$work/pipe.err" "station --json | head -n1: exit status $rc, expected 130"
jq -e '.port == "failing" and .result == "upload-failed"' "$work/pipe.out" > /dev/null || show_fail "$work/pipe.out" "head got no record"
check_station_records "$work/pipe.jsonl"
grep -Eq "^all +3 +1 +2$" "$work/pipe.err" || show_fail "$work/pipe.err" "no summary on standard error"

# --- the station's terminal closes: SIGHUP, passed on by the shell as a login shell does -------
bench
cat > "$work/login.sh" <<EOS
"$tvuflash" station "$work/fw.TVU" ${ports[*]} --count 0 --tick-ms 3 --data-dir "$work/data" --record "$work/hup.jsonl" &
child=\$!
trap 'kill -HUP \$child' HUP
wait \$child; rc=\$?
while kill -0 \$child 2>/dev/null; do wait \$child; rc=\$?; done
echo \$rc > "$work/hup.rc"
EOS
socat -u EXEC:"bash $work/login.sh",pty,setsid,ctty,stderr STDOUT > "$work/hup.tty" 2>&1 &
terminal=$!; pids+=($terminal)
for _ in $(seq 200); do [ -f "$work/hup.jsonl" ] && [ "$(wc -l < "$work/hup.jsonl")" -ge 2 ] && break; sleep 0.05; done
[ "$(wc -l < "$work/hup.jsonl")" -ge 2 ] || show_fail "$work/hup.tty" "the station under a terminal finished no unit"
kill -KILL "$terminal"; wait "$terminal" 2>/dev/null  # the terminal window is closed: the line hangs up
for _ in $(seq 200); do [ -s "$work/hup.rc" ] && break; sleep 0.05; done
[ -s "$work/hup.rc" ] || fail "the station did not end after its terminal hung up"
[ "$(cat "$work/hup.rc")" -eq 130 ] || fail "hang-up: exit status $(cat "$work/hup.rc"), expected 130"
check_station_records "$work/hup.jsonl"

# --- the plain log into head: the summary goes to standard error ------------------------------
"$tvuflash" station "$work/fw.TVU" --simulate 2 --sim-no-pacing --count 0 --tick-ms 2 --data-dir "$work/data" \
  --record "$work/plain.jsonl" 2> "$work/plain.err" | head -n3 > /dev/null
rc=${PIPESTATUS[0]}
[ "$rc" -eq 130 ] || show_fail "$work/plain.err" "station | head: exit status $rc, expected 130"
grep -Eq "^all +[0-9]+ +[0-9]+ +[0-9]+$" "$work/plain.err" || show_fail "$work/plain.err" "no summary on standard error"
while IFS= read -r line; do jq -e 'type == "object"' <<< "$line" > /dev/null || fail "not a record: $line"; done < "$work/plain.jsonl"

# --- an upload sent SIGHUP or SIGPIPE in its transfer -------------------------------------------
for sig in HUP PIPE; do
  start_sim "up$sig" --silent-at-block 5
  "$tvuflash" upload "$work/fw.TVU" --port "$work/up$sig" --data-dir "$work" --record "$work/up$sig.jsonl" \
    > "$work/up$sig.out" 2>&1 &
  up=$!
  for _ in $(seq 200); do grep -q "Sending FlashCode" "$work/up$sig.out" && break; sleep 0.05; done
  sleep 0.3
  kill "-$sig" "$up"; wait "$up"; rc=$?
  [ "$rc" -eq 130 ] || show_fail "$work/up$sig.out" "upload after SIG$sig: exit status $rc, expected 130"
  jq -e '.result == "stopped" and (.message | test("^Stopped at block [0-9]+ of 300; "))' "$work/up$sig.jsonl" > /dev/null \
    || show_fail "$work/up$sig.jsonl" "upload after SIG$sig: not recorded as stopped"
  grep -Eq "^stopped at block [0-9]+ of 300; the unit has no working firmware" "$work/up$sig.out" \
    || show_fail "$work/up$sig.out" "upload after SIG$sig: no word of where it stopped"
done
echo "PASS"
