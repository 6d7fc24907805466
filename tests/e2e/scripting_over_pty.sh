#!/usr/bin/env bash
# The command line for scripts, end to end against tvuflash-sim on pseudo-terminals: --version of
# the three programs, tvuflash-sim's usage status, --json parsed back and the record it matches,
# --quiet, --wait, the run limits --give-up-after and --max-resends, a record file that cannot
# be written, and a record that keeps every finished unit and no partial line when the program
# is killed with SIGKILL in the middle of a run.
# Usage: scripting_over_pty.sh TVUFLASH TVUFLASH_SIM TVUFLASH_GUI|"" VERSION
set -uo pipefail
tvuflash=$1 sim=$2 gui=$3 version=$4
work=$(mktemp -d)
export XDG_CONFIG_HOME="$work/config"
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null; wait "$p" 2>/dev/null; done; check_records_and_remove "$work"; }
trap cleanup EXIT
. "$(dirname "$0")/lib/common.sh" || exit 1
command -v jq > /dev/null || fail "jq is needed to read the JSON back (scripts/install-deps.sh installs it)"
hexfile() {  # hexfile BLOCKS > FILE
  local a
  for ((a = 0; a < $1 * 128; a += 16)); do record 0 "$a" 00112233445566778899AABBCCDDEEFF; done
  record 1 0 ""
}
start_sim() {  # start_sim NAME OPTIONS...: a virtual unit behind $work/NAME
  local name=$1; shift
  "$sim" --link "$work/$name" "$@" > /dev/null 2> "$work/$name.sim.err" & pids+=($!)
  for _ in $(seq 100); do [ -e "$work/$name" ] && break; sleep 0.1; done
  [ -e "$work/$name" ] || fail "tvuflash-sim made no device link $name"
}
hexfile 9 > "$work/small.h86"
sha=$(sha256sum "$work/small.h86" | cut -d' ' -f1)

# --- --version: name, the project's version, the build ------------------------------------
# The programs that carry unit images name them on a second line when they are the stand-ins;
# the window's -V prints it too, with no display to open a window on.
for p in "$tvuflash" "$sim" ${gui:+"$gui"}; do
  name=$(basename "$p")
  for flag in --version -V; do
    out=$(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$p" $flag 2>&1); rc=$?
    [ "$rc" -eq 0 ] || fail "$name $flag: exit status $rc ($out)"
    [[ "$(head -n 1 <<< "$out")" =~ ^$name\ $version\ \(.+\ edition,\ .+\ build,\ .+\)$ ]] ||
      fail "$name $flag said: $out"
    rest=$(tail -n +2 <<< "$out")
    [ -z "$rest" ] || { [ "$name" != tvuflash-sim ] && [ "$rest" = "stand-in unit images (not for real boards)" ]; } ||
      fail "$name $flag said: $out"
  done
done
# tvuflash-sim's usage mistakes are status 2, like tvuflash's.
"$sim" --no-such-option > /dev/null 2>&1; rc=$?
[ "$rc" -eq 2 ] || fail "tvuflash-sim with a wrong option: exit status $rc, expected 2"
"$tvuflash" upload "$work/small.h86" --simulate --give-up-after -1 > /dev/null 2>&1; rc=$?
[ "$rc" -eq 2 ] || fail "--give-up-after -1: exit status $rc, expected 2"

# --- --json: one object on standard output, the same as the record's line ------------------
"$tvuflash" upload "$work/small.h86" --simulate --sim-no-pacing --data-dir "$work" --json \
  --record "$work/units.jsonl" > "$work/json.out" 2> "$work/json.err"; rc=$?
[ "$rc" -eq 0 ] || show_fail "$work/json.err" "--json: exit status $rc"
[ "$(wc -l < "$work/json.out")" -eq 1 ] || show_fail "$work/json.out" "--json: standard output is not one line"
jq -e --arg sha "$sha" --arg input "$work/small.h86" --arg prog "tvuflash $version" '
  .program == $prog and .kind == "main" and .input == $input and .input_sha256 == $sha and
  .blocks == 9 and .result == "success" and .verified == false and .unit_checksum == null and
  .unit_version == null and .baud == 38400 and .resends == 0 and (.file_checksum | test("^[0-9A-F]{4}$")) and
  (.started | test("^[0-9]{4}-[0-9]{2}-[0-9]{2}T[0-9]{2}:[0-9]{2}:[0-9]{2}[+-][0-9]{2}:[0-9]{2}$")) and
  (.seconds >= 0) and (.message | test("not verified"))' "$work/json.out" > /dev/null ||
  show_fail "$work/json.out" "--json: the object does not say what the run did"
grep -q "Sending FlashCode" "$work/json.err" || show_fail "$work/json.err" "--json: the run's progress is not on standard error"
cmp -s "$work/json.out" "$work/units.jsonl" || fail "--json and the record differ"

# --- --quiet: the result line and nothing else -------------------------------------------
"$tvuflash" upload "$work/small.h86" --simulate --sim-no-pacing --data-dir "$work" --quiet \
  --record "$work/units.jsonl" > "$work/quiet.out" 2> "$work/quiet.err"; rc=$?
[ "$rc" -eq 0 ] || show_fail "$work/quiet.err" "--quiet: exit status $rc"
[ ! -s "$work/quiet.err" ] || show_fail "$work/quiet.err" "--quiet: something on standard error"
[ "$(wc -l < "$work/quiet.out")" -eq 1 ] || show_fail "$work/quiet.out" "--quiet: more than the result line"
grep -q "^Result: success, not verified: " "$work/quiet.out" || show_fail "$work/quiet.out" "--quiet: no result line"
[ "$(wc -l < "$work/units.jsonl")" -eq 2 ] || fail "the second run was not appended to the record"

# --- --record - and --record /dev/stdout: the records on standard output -----------------
for name in - /dev/stdout; do
  "$tvuflash" upload "$work/small.h86" --simulate --sim-no-pacing --data-dir "$work" --quiet \
    --record "$name" > "$work/stdout.out" 2> "$work/stdout.err"; rc=$?
  [ "$rc" -eq 0 ] || show_fail "$work/stdout.err" "--record $name: exit status $rc"
  [ "$(wc -l < "$work/stdout.out")" -eq 2 ] || show_fail "$work/stdout.out" "--record $name: not a record and a result"
  head -n1 "$work/stdout.out" | jq -e '.result == "success" and .blocks == 9' > /dev/null ||
    show_fail "$work/stdout.out" "--record $name: no record on standard output"
  [ ! -e "$work/-" ] || fail "--record -: a file named - was made"
done
"$tvuflash" station "$work/small.h86" --simulate 2 --sim-no-pacing --data-dir "$work/strec" --quiet --record - \
  > "$work/station.out" 2> "$work/station.err"; rc=$?
[ "$rc" -eq 0 ] || show_fail "$work/station.err" "station --record -: exit status $rc"
[ "$(grep -c '^{' "$work/station.out")" -eq 2 ] || show_fail "$work/station.out" "station --record -: not two records"
grep '^{' "$work/station.out" | jq -e '.result == "success"' > /dev/null ||
  show_fail "$work/station.out" "station --record -: the records are not whole"

# The command line's own words: no window buttons, and convert does not ask for the unit off.
"$tvuflash" upload "$work/small.h86" --simulate --sim-no-pacing --data-dir "$work" > "$work/words.out" 2>&1
"$tvuflash" convert "$work/small.h86" --data-dir "$work" >> "$work/words.out" 2>&1
if grep -q "<Start Upload>\|<Go back to Start>\|<Close>\|THE UNIT MUST BE OFF" "$work/words.out"; then
  show_fail "$work/words.out" "a caption of the window's buttons was printed"
fi
"$tvuflash" convert "$work/small.h86" --data-dir "$work" --json > "$work/convert.json" 2> /dev/null ||
  fail "convert --json: exit status $?"
jq -e '.result == "success" and .blocks == 9 and (.message | startswith("Block file: "))' "$work/convert.json" \
  > /dev/null || show_fail "$work/convert.json" "convert --json"
"$tvuflash" info "${work}/small.TVU" --json > "$work/info.json" 2> /dev/null || fail "info --json: exit status $?"
jq -e '.result == "success" and .blocks == 9' "$work/info.json" > /dev/null || show_fail "$work/info.json" "info --json"

# --- --wait: nothing goes to the unit before Enter ---------------------------------------
mkfifo "$work/stdin"
"$tvuflash" upload "$work/small.h86" --simulate --sim-no-pacing --data-dir "$work" --wait \
  < "$work/stdin" > "$work/wait.out" 2>&1 &
up=$!
exec 3> "$work/stdin"
for _ in $(seq 100); do grep -q "Press Enter to start the upload" "$work/wait.out" && break; sleep 0.1; done
grep -q "power the unit up within 12.5 seconds" "$work/wait.out" || show_fail "$work/wait.out" "--wait: no word of the window"
sleep 1
if grep -q "POWER UP THE UNIT, NOW" "$work/wait.out"; then show_fail "$work/wait.out" "--wait: started before Enter"; fi
echo >&3; exec 3>&-
wait "$up"; rc=$?
[ "$rc" -eq 0 ] || show_fail "$work/wait.out" "--wait: exit status $rc after Enter"
grep -q "POWER UP THE UNIT, NOW" "$work/wait.out" || show_fail "$work/wait.out" "--wait: no start after Enter"
"$tvuflash" upload "$work/small.h86" --simulate --sim-no-pacing --data-dir "$work" --wait < /dev/null > /dev/null 2>&1
rc=$?
[ "$rc" -eq 2 ] || fail "--wait with no operator (end of input): exit status $rc, expected 2"

# --- --give-up-after: a unit that hangs mid-transfer is given up ----------------------------
hexfile 40 > "$work/forty.h86"
start_sim hung --no-pacing --silent-from-block 5
SECONDS=0
"$tvuflash" upload "$work/forty.h86" --port "$work/hung" --data-dir "$work" --give-up-after 3 \
  --record "$work/limits.jsonl" > "$work/hung.out" 2>&1; rc=$?
[ "$rc" -eq 1 ] || show_fail "$work/hung.out" "--give-up-after: exit status $rc, expected 1"
[ "$SECONDS" -lt 30 ] || fail "--give-up-after 3 took $SECONDS s"
grep -q "No answer from the unit for 3 seconds" "$work/hung.out" || show_fail "$work/hung.out" "--give-up-after: no report"
grep -q "no answer to block 5 for 1 s, sending it again in 49 s" "$work/hung.out" ||
  show_fail "$work/hung.out" "the silence was not shown as it happened"
grep -q "^Result: timeout: No answer from the unit for 3 seconds (failed at block 5 of 40, 4 sent)$" "$work/hung.out" || show_fail "$work/hung.out" "no result line"
jq -e '.result == "timeout" and .verified == false' "$work/limits.jsonl" > /dev/null || fail "record of the time-out"

# --- --max-resends: a line that damages every block --------------------------------------
start_sim badcable --no-pacing --corrupt-fraction 1
"$tvuflash" upload "$work/forty.h86" --port "$work/badcable" --data-dir "$work" --max-resends 3 --json \
  --record "$work/limits.jsonl" > "$work/cable.json" 2> "$work/cable.err"; rc=$?
[ "$rc" -eq 1 ] || show_fail "$work/cable.err" "--max-resends: exit status $rc, expected 1"
jq -e '.result == "upload-failed" and .resends == 3 and
  .message == "Block 1 was sent again 3 times in a row, upload given up"' "$work/cable.json" > /dev/null ||
  show_fail "$work/cable.json" "--max-resends: the result"
grep -q "block 1 sent again (the unit asked for it again); 3 resends so far" "$work/cable.err" ||
  show_fail "$work/cable.err" "the resends were not shown as they happened"
[ "$(wc -l < "$work/limits.jsonl")" -eq 2 ] || fail "the limits' record does not hold both runs"

# --- a record file that cannot be written: an error before the unit is touched -------------
"$tvuflash" upload "$work/small.h86" --simulate --data-dir "$work" --record "$work/no-dir/units.jsonl" \
  > "$work/norecord.out" 2>&1; rc=$?
[ "$rc" -eq 2 ] || show_fail "$work/norecord.out" "unwritable record: exit status $rc, expected 2"
grep -q "cannot be opened for the record" "$work/norecord.out" || show_fail "$work/norecord.out" "unwritable record: no reason"
if grep -q "Opening Com Port" "$work/norecord.out"; then show_fail "$work/norecord.out" "the port was opened"; fi
# A record that cannot be written at the end fails a run that succeeded: the record file is as
# big as the file size limit allows (a full disk to the program), the input converted before.
"$tvuflash" convert "$work/small.h86" --data-dir "$work" > /dev/null 2>&1 || fail "small.h86 could not be converted"
head -c 1024 /dev/zero | tr '\0' '\n' > "$work/full.jsonl"
( trap '' XFSZ; ulimit -f 1; exec "$tvuflash" upload "$work/small.TVU" --simulate --sim-no-pacing --data-dir "$work" \
    --record "$work/full.jsonl" ) > "$work/full.out" 2>&1; rc=$?
[ "$rc" -eq 1 ] || show_fail "$work/full.out" "record on a full disk: exit status $rc, expected 1"
grep -q "^error: $work/full.jsonl: the record could not be written" "$work/full.out" || show_fail "$work/full.out" "no report"

# --- Ctrl-C in the middle of a run: the run is recorded as stopped ------------------------
hexfile 200 > "$work/big.h86"
start_sim paced
"$tvuflash" upload "$work/big.h86" --port "$work/paced" --data-dir "$work" --record "$work/stopped.jsonl" \
  > "$work/int.out" 2>&1 &
up=$!
for _ in $(seq 200); do grep -q "Sending FlashCode" "$work/int.out" && break; sleep 0.05; done
sleep 0.3
kill -INT "$up"; wait "$up"; rc=$?
[ "$rc" -eq 130 ] || show_fail "$work/int.out" "Ctrl-C: exit status $rc, expected 130"
jq -e '.result == "stopped" and .verified == false' "$work/stopped.jsonl" > /dev/null ||
  show_fail "$work/stopped.jsonl" "Ctrl-C: the record does not say stopped"
# The unit was left mid-transfer: power it up afresh for the next run.
kill -USR1 "${pids[-1]}"
sleep 0.5

# --- SIGKILL in the middle of a run: every finished unit, no partial line ------------------
"$tvuflash" upload "$work/big.h86" --port "$work/paced" --data-dir "$work" --record "$work/units.jsonl" \
  > "$work/kill.out" 2>&1 &
up=$!
for _ in $(seq 200); do grep -q "Sending FlashCode" "$work/kill.out" && break; sleep 0.05; done
sleep 0.5
kill -KILL "$up"; wait "$up" 2>/dev/null
[ "$(wc -l < "$work/units.jsonl")" -eq 2 ] || fail "after SIGKILL the record does not hold exactly the two finished units"
[ "$(tail -c 1 "$work/units.jsonl" | od -An -c | tr -d ' ')" = '\n' ] || fail "after SIGKILL the record ends in a partial line"
jq -e -s 'length == 2 and all(.[]; .result == "success")' "$work/units.jsonl" > /dev/null ||
  fail "after SIGKILL a record line does not parse"
echo "PASS"
