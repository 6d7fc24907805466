#!/usr/bin/env bash
# The record file is a regular file that stays where it was opened: a named pipe (read or not),
# a device, is refused at once (status 2, nothing started), `-` is standard output; a record file
# deleted or moved away while a station or an upload runs is told once and fails the status (1,
# also after Ctrl-C: 130 would say that every finished unit is recorded).
# Usage: record_file_changes.sh TVUFLASH
set -uo pipefail
tvuflash=$1
work=$(mktemp -d)
export XDG_CONFIG_HOME="$work/config"
pids=()
cleanup() { for p in "${pids[@]}"; do kill -KILL "$p" 2>/dev/null; wait "$p" 2>/dev/null; done; check_records_and_remove "$work"; }
trap cleanup EXIT
. "$(dirname "$0")/lib/common.sh" || exit 1
{ for ((a = 0; a < 30 * 128; a += 16)); do record 0 "$a" 00112233445566778899AABBCCDDEEFF; done
  record 1 0 ""; } > "$work/fw.h86"
"$tvuflash" convert "$work/fw.h86" --data-dir "$work" > /dev/null 2>&1 || fail "the input could not be converted"

# --- what is no regular file: refused at once, before any port is opened ----------------------
mkfifo "$work/pipe"
refused() {  # refused NAME RECORD KIND COMMAND...
  local name=$1 rec=$2 kind=$3; shift 3
  timeout 20 "$@" --data-dir "$work/data" --record "$rec" > "$work/$name.out" 2>&1
  local rc=$?
  [ "$rc" -eq 2 ] || show_fail "$work/$name.out" "$name: exit status $rc, expected 2 (124: it waited)"
  grep -qxF "error: $rec: cannot be opened for the record: it is $kind, and the record must be a regular file (or - for standard output)" \
    "$work/$name.out" || show_fail "$work/$name.out" "$name: not refused as $kind"
  grep -q "Opening Com Port\|Result: " "$work/$name.out" && show_fail "$work/$name.out" "$name: a unit was started"
  return 0
}
refused upload-fifo "$work/pipe" "a named pipe (FIFO)" "$tvuflash" upload "$work/fw.TVU" --simulate --sim-no-pacing
refused station-fifo "$work/pipe" "a named pipe (FIFO)" "$tvuflash" station "$work/fw.TVU" --simulate 2 --sim-no-pacing
refused factory-null /dev/null "a character device" "$tvuflash" factory --simulate --yes --sim-no-pacing
# A pipe with a reader is refused too (the records would go to whoever reads it, unflushed to any disk).
sleep 30 < "$work/pipe" & pids+=($!)
refused read-fifo "$work/pipe" "a named pipe (FIFO)" "$tvuflash" station "$work/fw.TVU" --simulate 2 --sim-no-pacing

# --- `-`: the records on standard output ------------------------------------------------------
"$tvuflash" station "$work/fw.TVU" --simulate 2 --sim-no-pacing --tick-ms 2 --quiet --data-dir "$work/data" \
  --record - > "$work/dash.out" 2> "$work/dash.err"; rc=$?
[ "$rc" -eq 0 ] || show_fail "$work/dash.err" "--record -: exit status $rc"
[ "$(jq -r 'select(.result == "success") | .port' "$work/dash.out" 2>/dev/null | sort | tr '\n' ' ')" = "sim1 sim2 " ] \
  || show_fail "$work/dash.out" "--record -: not one record per unit on standard output"

# --- the record file deleted, or moved away, while a station goes on ---------------------------
# station_until NAME CHANGE: a station of units without end; CHANGE is done to the record file
# once two units are recorded; Ctrl-C once four more have finished.
station_until() {
  local name=$1 change=$2 rc
  "$tvuflash" station "$work/fw.TVU" --simulate 2 --sim-no-pacing --tick-ms 2 --count 0 --data-dir "$work/data" \
    --record "$work/$name.jsonl" > "$work/$name.out" 2>&1 &
  local st=$!; pids+=($st)
  for _ in $(seq 400); do [ "$(grep -c "Result: " "$work/$name.out")" -ge 2 ] && break; sleep 0.05; done
  eval "$change"
  local before; before=$(grep -c "Result: " "$work/$name.out")
  for _ in $(seq 400); do [ "$(grep -c "Result: " "$work/$name.out")" -ge $((before + 4)) ] && break; sleep 0.05; done
  kill -INT "$st"; wait "$st"; rc=$?
  [ "$rc" -eq 1 ] || show_fail "$work/$name.out" "$name: exit status $rc, expected 1"
}
station_until deleted 'rm "$work/deleted.jsonl"'
[ "$(grep -c "the record file was deleted during the run" "$work/deleted.out")" -eq 1 ] \
  || show_fail "$work/deleted.out" "deleted: not told exactly once"
station_until moved 'mv "$work/moved.jsonl" "$work/moved.1"'
[ "$(grep -c "the record file was moved or replaced during the run" "$work/moved.out")" -eq 1 ] \
  || show_fail "$work/moved.out" "moved: not told exactly once"
# The records went on into the file first opened: one per unit the station finished.
[ "$(wc -l < "$work/moved.1")" -eq "$(grep -c "Result: " "$work/moved.out")" ] \
  || show_fail "$work/moved.1" "moved: not one record per finished unit in the file first opened"
[ -e "$work/moved.jsonl" ] && fail "moved: a new record file was made under the old name"

# --- an upload whose record file is deleted during its run --------------------------------------
"$tvuflash" upload "$work/fw.TVU" --simulate --data-dir "$work/data" --record "$work/upload.jsonl" \
  > "$work/upload.out" 2>&1 &
up=$!; pids+=($up)
for _ in $(seq 200); do grep -q "Sending FlashCode" "$work/upload.out" && break; sleep 0.05; done
rm "$work/upload.jsonl"
wait "$up"; rc=$?
[ "$rc" -eq 1 ] || show_fail "$work/upload.out" "upload, record deleted: exit status $rc, expected 1"
grep -q "^error: $work/upload.jsonl: the record file was deleted during the run" "$work/upload.out" \
  || show_fail "$work/upload.out" "upload, record deleted: not told"
grep -q "^Result: success" "$work/upload.out" || show_fail "$work/upload.out" "upload, record deleted: the result is not shown"
echo "PASS"
