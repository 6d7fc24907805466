#!/usr/bin/env bash
# --on-record COMMAND end to end: upload and factory against the virtual unit, a station of
# virtual units, with a hook that succeeds, fails, hangs past its limit and reads nothing. The
# record file is whole in every case, a failing hook is reported and counted and fails the status,
# a hanging one neither stops nor holds up the station, and what a hook leaves running in the
# background ends with it.
# Usage: on_record_over_pty.sh TVUFLASH
set -uo pipefail
tvuflash=$1
work=$(mktemp -d)
export XDG_CONFIG_HOME="$work/config"
trap 'check_records_and_remove "$work"' EXIT
. "$(dirname "$0")/lib/common.sh" || exit 1
command -v jq > /dev/null || fail "jq is needed (scripts/install-deps.sh installs it)"
hexfile() {  # hexfile BLOCKS > FILE
  local a
  for ((a = 0; a < $1 * 128; a += 16)); do record 0 "$a" 00112233445566778899AABBCCDDEEFF; done
  record 1 0 ""
}
whole() {  # whole FILE LINES: the record file holds LINES records, each a whole JSON object
  [ "$(wc -l < "$1")" -eq "$2" ] || show_fail "$1" "the record file holds not $2 lines"
  jq -e -s --argjson n "$2" 'length == $n and all(.result | type == "string")' "$1" > /dev/null ||
    show_fail "$1" "the record file is not whole"
}
# An input whose name a shell would take for commands: it reaches the hook as data only.
input="$work/fw;touch PWNED;\$(touch PWNED2).h86"
hexfile 6 > "$input"
cd "$work" || exit 1

# --- upload: a hook that succeeds gets the record and the result -----------------------------
"$tvuflash" upload "$input" --simulate --sim-no-pacing --data-dir "$work/" --record "$work/up.jsonl" --quiet \
  --on-record 'cat > hook.json; printf "%s %s" "$TVUFLASH_RESULT" "$TVUFLASH_INPUT" > hook.env' \
  > up.out 2>&1; rc=$?
[ "$rc" -eq 0 ] || show_fail up.out "upload with a hook that succeeds: exit status $rc"
whole up.jsonl 1
cmp -s hook.json up.jsonl || fail "the hook did not get the record on its standard input"
[ "$(cat hook.env)" = "success $input" ] || fail "the hook's environment: $(cat hook.env)"
[ ! -e PWNED ] && [ ! -e PWNED2 ] || fail "a text of the record was run by the shell"

# --- upload: a hook that fails is reported and makes the status 1; the record stays ---------
"$tvuflash" upload "$input" --simulate --sim-no-pacing --data-dir "$work/" --record "$work/up.jsonl" --json \
  --on-record 'exit 4' > fail.out 2> fail.err; rc=$?
[ "$rc" -eq 1 ] || show_fail fail.err "upload with a failing hook: exit status $rc, expected 1"
whole up.jsonl 2
grep -q "^error: --on-record for .* unit: the command ended with status 4$" fail.err ||
  show_fail fail.err "the failing hook is not reported"
jq -e '.result == "success"' fail.out > /dev/null || show_fail fail.out "--json: not the unit's record alone"

# --- factory: a hook that hangs is stopped at its limit ---------------------------------------
SECONDS=0
"$tvuflash" factory --simulate --sim-no-pacing --yes --data-dir "$work/" --record "$work/fa.jsonl" --quiet \
  --on-record 'sleep 60' --on-record-timeout 1 > fa.out 2>&1; rc=$?
[ "$rc" -eq 1 ] || show_fail fa.out "factory with a hanging hook: exit status $rc, expected 1"
[ "$SECONDS" -lt 50 ] || fail "the hanging hook was not stopped ($SECONDS s)"
whole fa.jsonl 1
grep -q "stopped after 1 s, its time limit (--on-record-timeout)" fa.out || show_fail fa.out "the hang is not reported"

# --- upload: what a hook leaves in the background ends with it ---------------------------------
# It neither holds the program's standard error open (the `| cat` ends with the program, not 60 s
# later) nor outlives the program; the hook's own words still reach standard error.
SECONDS=0
"$tvuflash" upload "$input" --simulate --sim-no-pacing --data-dir "$work/" --record "$work/bg.jsonl" --quiet \
  --on-record 'sleep 60 & echo $! > bg.pid; echo the hook said; exit 0' --on-record-timeout 30 2>&1 | cat > bg.out
rc=${PIPESTATUS[0]}
[ "$rc" -eq 0 ] || show_fail bg.out "upload with a hook that leaves a process behind: exit status $rc"
[ "$SECONDS" -lt 25 ] || fail "the hook's background process held the program's output open ($SECONDS s)"
grep -q "^the hook said$" bg.out || show_fail bg.out "the hook's words did not reach standard error"
bg=$(cat bg.pid)
# Ended, or a zombie that no parent collects (as in a container whose first process reaps nothing).
kill -0 "$bg" 2> /dev/null && ! grep -q '^[0-9]* ([^)]*) Z' "/proc/$bg/stat" 2> /dev/null &&
  { kill "$bg"; fail "the hook's background process $bg outlived the program"; }

# --- station: four units per port; hooks that hang, fail, read nothing and succeed -----------
for hook in 'sleep 30' 'exit 2' 'true' 'cat >> station-hook.jsonl'; do
  rm -f st.jsonl station-hook.jsonl
  SECONDS=0
  "$tvuflash" station "$input" --simulate 3 --sim-no-pacing --tick-ms 2 --count 4 --data-dir "$work/st/" \
    --record "$work/st.jsonl" --on-record "$hook" --on-record-timeout 2 > st.out 2> st.err; rc=$?
  took=$SECONDS
  whole st.jsonl 12
  case $hook in
    'sleep 30' | 'exit 2')
      [ "$rc" -eq 1 ] || show_fail st.err "station, hook '$hook': exit status $rc, expected 1"
      grep -q "^on-record: 12 run, 12 failed$" st.out || show_fail st.out "station, hook '$hook': not counted"
      [ "$(grep -c -- "--on-record: " st.err)" -eq 12 ] || show_fail st.err "station, hook '$hook': not every failure said"
      ;;
    *)
      [ "$rc" -eq 0 ] || show_fail st.err "station, hook '$hook': exit status $rc"
      grep -q "^on-record: 12 run, 0 failed$" st.out || show_fail st.out "station, hook '$hook': not counted"
      ;;
  esac
  # Hooks of 2 s each, twelve of them: they run beside the units, not one after the other.
  [ "$took" -lt 20 ] || fail "station, hook '$hook': the hooks held the station up ($took s)"
done
cmp -s <(sort station-hook.jsonl) <(sort st.jsonl) || fail "the station's hook did not get every record"
echo "on-record: upload, factory and station with hooks that succeed, fail, hang and read nothing: ok"
