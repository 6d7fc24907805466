#!/usr/bin/env bash
# tvuflash station --count 3 against two tvuflash-sim --next-unit-after: nobody at the bench, each
# virtual unit powers up the next one by itself once a run has ended, and both ports run three
# units to the end, as docs/station.md shows:
# 1. a file of 2,100 blocks, which the station verifies: the restarted unit is asked for its
#    checksum seconds after THANK YOU, later than the next unit's wait, and is not cut short;
# 2. a file of 60 blocks (no verification: the station looks for the next unit at once).
# Usage: station_next_unit_by_itself.sh TVUFLASH TVUFLASH_SIM
set -uo pipefail
tvuflash=$1 sim=$2
work=$(mktemp -d)
export XDG_CONFIG_HOME="$work/config"
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill -KILL "$p" 2>/dev/null; wait "$p" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
. "$(dirname "$0")/lib/common.sh" || exit 1
hexfile() {  # hexfile BLOCKS > FILE
  local a
  for ((a = 0; a < $1 * 128; a += 16)); do record 0 $((a & 0xFFFF)) 00112233445566778899AABBCCDDEEFF; done
  record 1 0 ""
}

run_station() {  # run_station NAME BLOCKS STATION-OPTIONS...
  local name=$1 blocks=$2 p
  shift 2
  mkdir "$work/$name"
  # Records of type 00 address 64 KiB at most: a longer file takes extended addresses.
  if [ "$blocks" -le 512 ]; then
    hexfile "$blocks" > "$work/$name/fw.h86"
  else
    { for ((seg = 0; seg * 512 < blocks; seg++)); do
        record 4 0 "$(printf '%04X' "$seg")"
        for ((a = 0; a < 65536 && seg * 65536 + a < blocks * 128; a += 16)); do
          record 0 "$a" 00112233445566778899AABBCCDDEEFF
        done
      done
      record 1 0 ""; } > "$work/$name/fw.h86"
  fi
  for p in A B; do
    "$sim" --link "$work/$name/port$p" --no-pacing --erase-ms 50 --restart-ms 200 --next-unit-after 1 \
      > /dev/null 2> "$work/$name/sim$p.err" &
    pids+=($!)
  done
  for p in A B; do
    for _ in $(seq 100); do [ -e "$work/$name/port$p" ] && break; sleep 0.05; done
    [ -e "$work/$name/port$p" ] || fail "$name: tvuflash-sim made no link port$p"
  done
  timeout 150 "$tvuflash" station "$work/$name/fw.h86" --port "$work/$name/portA" --port "$work/$name/portB" \
    --count 3 --data-dir "$work/$name/data" --record "$work/$name/units.jsonl" "$@" > "$work/$name/out.txt" 2>&1
  rc=$?
  [ "$rc" -eq 0 ] || {
    tail -n 20 "$work/$name/simA.err" >&2
    show_fail "$work/$name/out.txt" "$name: the station ended with status $rc (124: it never ended)"
  }
  for p in A B; do
    grep -q "^port$p unit 3: done: 3 ok, 0 failed$" "$work/$name/out.txt" ||
      show_fail "$work/$name/out.txt" "$name: port$p did not run three units to the end"
    [ "$(grep -c "the run has ended: power cycle, the next unit" "$work/$name/sim$p.err")" -ge 2 ] ||
      show_fail "$work/$name/sim$p.err" "$name: port$p's unit did not power up the next one by itself"
  done
  jq -s -e 'length == 6 and all(.[]; .result == "success")' "$work/$name/units.jsonl" > /dev/null ||
    show_fail "$work/$name/units.jsonl" "$name: not six successful records"
}

command -v jq > /dev/null || fail "jq is needed to read the records"
run_station verified 2100 --fast --tick-ms 10
grep -q "^portA unit 3: Result: success, verified: " "$work/verified/out.txt" ||
  show_fail "$work/verified/out.txt" "verified: the third unit was not verified"
[ "$(grep -c "FCS? -> " "$work/verified/simA.err")" -eq 3 ] ||
  show_fail "$work/verified/simA.err" "verified: the unit was not asked for its checksum once per run"
run_station unverified 60 --tick-ms 10
echo "PASS"
