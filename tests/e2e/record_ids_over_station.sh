#!/usr/bin/env bash
# record_id over a station run of 1,000 units: every id differs, the ids in the record file are
# in the order the records were written, and a second station appending to the same file gives
# ids after the first one's and none of its ids again.
# Usage: record_ids_over_station.sh TVUFLASH
set -uo pipefail
tvuflash=$1
work=$(mktemp -d)
export XDG_CONFIG_HOME="$work/config"
trap 'check_records_and_remove "$work"' EXIT
. "$(dirname "$0")/lib/common.sh" || exit 1
{ for ((a = 0; a < 5 * 128; a += 16)); do record 0 "$a" 00112233445566778899AABBCCDDEEFF; done
  record 1 0 ""; } > "$work/fw.h86"
station() {
  "$tvuflash" station "$work/fw.h86" --simulate "$1" --count "$2" --sim-no-pacing --fast --tick-ms 1 --quiet \
    --data-dir "$work/data" --record "$work/units.jsonl" > "$work/station.out" 2>&1 \
    || show_fail "$work/station.out" "the station of $1 x $2 units failed"
}
station 20 50
[ "$(jq -s '[.[] | select(.result == "success")] | length' "$work/units.jsonl")" -eq 1000 ] \
  || fail "not 1000 successful records"
jq -r .record_id "$work/units.jsonl" > "$work/ids"
[ "$(sort -u "$work/ids" | wc -l)" -eq 1000 ] || fail "record ids repeat in 1000 units"
LC_ALL=C sort -c "$work/ids" 2> "$work/order" || show_fail "$work/order" "record ids out of the order they were written"
station 2 5
jq -r .record_id "$work/units.jsonl" > "$work/ids"
[ "$(sort -u "$work/ids" | wc -l)" -eq 1010 ] || fail "the second station repeated an id"
LC_ALL=C sort -c "$work/ids" 2> "$work/order" || show_fail "$work/order" "the second station's ids are not after the first's"
echo "PASS"
