#!/usr/bin/env bash
# Every --json output and the record file hold valid JSON whatever bytes come in: a unit whose
# version answer holds a byte that is not UTF-8, a port and an input whose names hold one. The
# bad byte is shown as U+FFFD; the run, and every other unit of a station, goes on as before.
# Usage: json_not_utf8.sh TVUFLASH TVUFLASH_SIM FIRMWARE.h86
set -uo pipefail
tvuflash=$1 sim=$2 firmware=$3
work=$(mktemp -d)
export XDG_CONFIG_HOME="$work/config"
pids=()
cleanup() { for p in "${pids[@]}"; do kill -KILL "$p" 2>/dev/null; wait "$p" 2>/dev/null; done; check_records_and_remove "$work"; }
trap cleanup EXIT
. "$(dirname "$0")/lib/common.sh" || exit 1
command -v jq > /dev/null || fail "jq is needed to read the JSON back"
ff=$'\xff'
replaced=$'\xef\xbf\xbd'
start_sim() {  # start_sim LINK OPTIONS...
  local link=$1; shift
  "$sim" --link "$link" --no-pacing --restart-ms 100 --erase-ms 50 "$@" > /dev/null 2>> "$work/sim.err" & pids+=($!)
  for _ in $(seq 100); do [ -e "$link" ] && return; sleep 0.05; done
  fail "tvuflash-sim made no device link $link"
}
# one_object FILE JQ-TEST: FILE is one line of JSON for which the test holds.
one_object() {
  [ "$(wc -l < "$1")" -eq 1 ] || show_fail "$1" "$1: not one line"
  jq -e "$2" "$1" > /dev/null || show_fail "$1" "$1: not what was expected: $2"
}

cp "$firmware" "$work/odd$ff.h86"

# convert and info on files whose names hold the byte.
"$tvuflash" convert "$work/odd$ff.h86" --json --data-dir "$work" > "$work/convert.json" 2> "$work/convert.err"; rc=$?
[ "$rc" -eq 0 ] || show_fail "$work/convert.err" "convert --json: exit status $rc"
one_object "$work/convert.json" ".result == \"success\" and .input == \"$work/odd$replaced.h86\" and .blocks == 2112"
"$tvuflash" info "$work/odd$ff.TVU" --json > "$work/info.json" 2> "$work/info.err"; rc=$?
[ "$rc" -eq 0 ] || show_fail "$work/info.err" "info --json: exit status $rc"
one_object "$work/info.json" ".result == \"success\" and .input == \"$work/odd$replaced.TVU\""

# upload to a unit whose version answer holds the byte.
start_sim "$work/unit1" --version-text "1.0$ff"
"$tvuflash" upload "$work/odd$ff.TVU" --port "$work/unit1" --fast --data-dir "$work" --json \
  --record "$work/upload.jsonl" > "$work/upload.json" 2> "$work/upload.err"; rc=$?
[ "$rc" -eq 0 ] || show_fail "$work/upload.err" "upload --json: exit status $rc"
one_object "$work/upload.json" ".result == \"success\" and .unit_version == \"1.0$replaced\""
one_object "$work/upload.jsonl" ".result == \"success\" and .unit_version == \"1.0$replaced\""

# A station: that unit, a sound one beside it, and a port whose name holds the byte (a name the
# port driver cannot open: its unit is recorded as port-not-open). All three are recorded.
# unit1 is switched off and on again (it runs its new firmware now), unit2 is a new one.
kill -USR1 "${pids[0]}"
start_sim "$work/unit2"
"$tvuflash" station "$work/odd$ff.TVU" --port "$work/unit1" --port "$work/unit2" --port "$work/port$ff" --tick-ms 3 \
  --data-dir "$work/st" --json --record "$work/station.jsonl" > "$work/station.json" 2> "$work/station.err"; rc=$?
[ "$rc" -eq 1 ] || show_fail "$work/station.err" "station --json: exit status $rc, expected 1 (one port did not open)"
for f in "$work/station.json" "$work/station.jsonl"; do
  [ "$(wc -l < "$f")" -eq 3 ] || show_fail "$f" "$f: not three lines"
  jq -s -e "map(select(.result == \"success\")) | length == 2" "$f" > /dev/null || show_fail "$f" "$f: not two successes"
  jq -s -e "map(select(.port == \"unit1\" and .unit_version == \"1.0$replaced\")) | length == 1" "$f" > /dev/null \
    || show_fail "$f" "$f: the odd answer is not shown with U+FFFD"
  jq -s -e "map(select(.device == \"$work/port$replaced\" and .result == \"port-not-open\")) | length == 1" "$f" > /dev/null \
    || show_fail "$f" "$f: the odd port name is not shown with U+FFFD"
done
echo "PASS"
