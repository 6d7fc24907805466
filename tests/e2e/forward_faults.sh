#!/usr/bin/env bash
# A station forwarding its records while the far end fails in the ways a factory's network and
# servers fail; each case ends with every record of the local file in the far end exactly once,
# and nothing there that the file does not hold.
#   down-at-start  the PostgreSQL server is down when the station starts and comes up after two
#                  units: the backlog goes in order once it answers
#   hang           the HTTP receiver takes the first request and never answers: the station's
#                  blocks go at the pace of a station that forwards nothing (a generous bound
#                  on its ms/block, not a timing), what waits is told at the end and goes with
#                  records push
#   full-disk      (root: a 64 KiB tmpfs) the station's disk fills after two units: the records
#                  that cannot be written are told and fail the status, and none of them reaches
#                  the receiver
# Usage: forward_faults.sh down-at-start|hang|full-disk TVUFLASH
set -uo pipefail
case_name=$1 tvuflash=$2
work=$(mktemp -d)
chmod 755 "$work"  # the database server runs as another user under root
export XDG_CONFIG_HOME="$work/config"
here=$(dirname "$0")
. "$here/lib/common.sh" || exit 1
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null; wait "$p" 2>/dev/null; done
  [ -d "$work/pg" ] && "$here/lib/pg_server.sh" stop "$work/pg"
  mountpoint -q "$work/disk" 2>/dev/null && umount "$work/disk"
  rm -rf "$work"
}
trap cleanup EXIT
for ((a = 0; a < 20 * 128; a += 16)); do record 0 "$a" 00112233445566778899AABBCCDDEEFF; done > "$work/fw.h86"
record 1 0 "" >> "$work/fw.h86"

# The ids of a file's records, sorted, one a line (twice if a record is there twice).
ids() { python3 -c '
import json, sys
for line in open(sys.argv[1]):
    if line.strip(): print(json.loads(line)["record_id"])' "$1" | sort; }
lines() { if [ -f "$1" ]; then grep -c . "$1"; else echo 0; fi; }
# The slowest port's ms/block in the station's summary table.
ms_per_block() { awk '$1 ~ /^sim[0-9]+$/ && $2 ~ /^[0-9]+$/ && $5 ~ /^[0-9.]+$/ { if ($5 + 0 > m) m = $5 + 0 } END { print m + 0 }' "$1"; }
# station OUT RECORD ARGS...: a station of virtual units in tick mode (a block a 50 ms tick).
station() {
  local out=$1 rec=$2
  shift 2
  "$tvuflash" station "$work/fw.h86" --sim-no-pacing --data-dir "$work/data" --record "$rec" "$@" > "$out" 2>&1
}
start_receiver() {
  python3 "$here/lib/record_receiver.py" "$work" & pids+=($!)
  for _ in $(seq 100); do [ -f "$work/port" ] && break; sleep 0.05; done
  [ -f "$work/port" ] || fail "the receiver did not start"
  url="http://127.0.0.1:$(cat "$work/port")/records"
}

case $case_name in
down-at-start)
  uri=$("$here/lib/pg_server.sh" start "$work/pg") || fail "the PostgreSQL server did not start"
  "$here/lib/pg_server.sh" stop "$work/pg"
  station "$work/out.txt" "$work/units.jsonl" --simulate 1 --count 5 --forward "$uri" &
  st=$!
  pids+=($st)
  started=0
  while kill -0 "$st" 2>/dev/null; do
    if [ "$started" -eq 0 ] && [ "$(lines "$work/units.jsonl")" -ge 2 ]; then
      "$here/lib/pg_server.sh" again "$work/pg" || fail "the server did not start again"
      started=1
    fi
    sleep 0.05
  done
  wait "$st"; rc=$?
  [ "$started" -eq 1 ] || show_fail "$work/out.txt" "the server was not started during the station"
  [ "$rc" -eq 0 ] || show_fail "$work/out.txt" "station exit status $rc, expected 0"
  grep -q "records: [0-9]* waiting for postgresql://" "$work/out.txt" || show_fail "$work/out.txt" "the wait was not shown"
  [ "$(lines "$work/units.jsonl")" -eq 5 ] || show_fail "$work/out.txt" "not 5 records in the local file"
  # In the order of the file: the backlog went first, then the rest.
  diff <(python3 -c '
import json, sys
for line in open(sys.argv[1]): print(json.loads(line)["record_id"])' "$work/units.jsonl") \
    <(psql "$uri" -Atc "SELECT record_id FROM tvuflash_records ORDER BY seq") > /dev/null ||
    fail "the table does not hold the file's records once each, in order"
  ;;
hang)
  start_receiver
  # The yardstick: the same station forwarding nothing.
  station "$work/base.txt" "$work/base.jsonl" --simulate 2 --count 3 || show_fail "$work/base.txt" "the station without forwarding failed"
  echo hang > "$work/plan"
  station "$work/out.txt" "$work/units.jsonl" --simulate 2 --count 3 --forward "$url"; rc=$?
  [ "$rc" -eq 0 ] || show_fail "$work/out.txt" "station exit status $rc, expected 0"
  [ "$(lines "$work/units.jsonl")" -eq 6 ] || show_fail "$work/out.txt" "not 6 records in the local file"
  base=$(ms_per_block "$work/base.txt") hung=$(ms_per_block "$work/out.txt")
  awk -v b="$base" -v h="$hung" 'BEGIN { exit !(b > 0 && h <= b * 1.5) }' ||
    show_fail "$work/out.txt" "the hanging receiver slowed the station: $hung ms/block against $base"
  # Nor between units: the station's rate holds too.
  rate() { sed -n 's|^station: [0-9]* units, \([0-9.]*\)/h.*|\1|p' "$1" | tail -n 1; }
  awk -v b="$(rate "$work/base.txt")" -v h="$(rate "$work/out.txt")" 'BEGIN { exit !(b > 0 && h >= b / 1.5) }' ||
    show_fail "$work/out.txt" "the hanging receiver held the station up: $(rate "$work/out.txt")/h against $(rate "$work/base.txt")/h"
  grep -q "^records: [1-6] waiting for $url" "$work/out.txt" || show_fail "$work/out.txt" "what waits was not told at the end"
  "$tvuflash" records push "$work/units.jsonl" --to "$url" > "$work/push.txt" 2>&1 || show_fail "$work/push.txt" "records push failed"
  diff <(ids "$work/units.jsonl") <(ids "$work/records.jsonl") > /dev/null ||
    fail "the receiver does not hold the file's records once each: $(diff <(ids "$work/units.jsonl") <(ids "$work/records.jsonl"))"
  ;;
full-disk)
  if [ "$(id -u)" -ne 0 ]; then
    echo "SKIP: a full disk is made with a small tmpfs, which needs root"
    exit 0
  fi
  start_receiver
  mkdir -p "$work/disk"
  mount -t tmpfs -o size=64k tvu-full-disk "$work/disk" || { echo "SKIP: cannot mount a tmpfs here"; exit 0; }
  station "$work/out.txt" "$work/disk/units.jsonl" --simulate 1 --count 9 --forward "$url" &
  st=$!
  pids+=($st)
  filled=0
  while kill -0 "$st" 2>/dev/null; do
    if [ "$filled" -eq 0 ] && [ "$(lines "$work/disk/units.jsonl")" -ge 2 ]; then
      dd if=/dev/zero of="$work/disk/filler" bs=1k 2> /dev/null
      filled=1
    fi
    sleep 0.05
  done
  wait "$st"; rc=$?
  [ "$filled" -eq 1 ] || show_fail "$work/out.txt" "the disk was not filled during the station"
  [ "$rc" -eq 1 ] || show_fail "$work/out.txt" "station exit status $rc, expected 1 (records not written)"
  grep -q "could not be written" "$work/out.txt" || show_fail "$work/out.txt" "the records not written were not told"
  written=$(lines "$work/disk/units.jsonl")
  [ "$written" -ge 2 ] && [ "$written" -lt 9 ] || show_fail "$work/out.txt" "$written records in the file of a full disk"
  # Whole lines only: a record cut by the full disk was taken back.
  python3 -c '
import json, sys
for line in open(sys.argv[1]): json.loads(line)' "$work/disk/units.jsonl" || fail "a record in the file is not whole"
  # Space again: what still waits goes; the receiver holds the file's records and nothing else.
  rm -f "$work/disk/filler"
  "$tvuflash" records push "$work/disk/units.jsonl" --to "$url" > "$work/push.txt" 2>&1 || show_fail "$work/push.txt" "records push failed"
  diff <(ids "$work/disk/units.jsonl") <(ids "$work/records.jsonl") > /dev/null ||
    fail "the receiver does not hold the file's records once each: $(diff <(ids "$work/disk/units.jsonl") <(ids "$work/records.jsonl"))"
  ;;
*) fail "unknown case $case_name" ;;
esac
echo PASS
