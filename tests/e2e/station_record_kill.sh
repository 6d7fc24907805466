#!/usr/bin/env bash
# The station's record survives a crash: a station killed with SIGKILL while units go on three
# ports leaves a record file that holds every unit it had finished, each as one whole valid JSON
# line, and no part of a line.
# Usage: station_record_kill.sh TVUFLASH
set -uo pipefail
tvuflash=$1
work=$(mktemp -d)
export XDG_CONFIG_HOME="$work/config"
st=""
cleanup() { [ -n "$st" ] && kill -KILL "$st" 2>/dev/null; check_records_and_remove "$work"; }
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; [ -f "$work/out.txt" ] && tail -20 "$work/out.txt" >&2; exit 1; }
record() {  # record TYPE ADDRESS DATA-HEX
  local type=$1 addr=$2 data=$3 n sum=0 i
  n=$(( ${#data} / 2 ))
  sum=$(( n + (addr >> 8) + (addr & 255) + type ))
  for ((i = 0; i < ${#data}; i += 2)); do sum=$(( sum + 16#${data:i:2} )); done
  printf ':%02X%04X%02X%s%02X\r\n' "$n" "$addr" "$type" "$data" $(( (256 - (sum & 255)) & 255 ))
}
{ for ((a = 0; a < 30 * 128; a += 16)); do record 0 "$a" 00112233445566778899AABBCCDDEEFF; done
  record 1 0 ""; } > "$work/small.h86"

# Units without end on three virtual units; killed once a dozen have finished, while the next
# ones are under way.
"$tvuflash" station "$work/small.h86" --simulate 3 --count 0 --sim-no-pacing --tick-ms 2 --data-dir "$work/data" \
  --record "$work/units.jsonl" > "$work/out.txt" 2>&1 &
st=$!
for _ in $(seq 600); do
  [ "$(grep -c "Result: " "$work/out.txt")" -ge 12 ] && break
  sleep 0.05
done
kill -KILL "$st"; wait "$st" 2>/dev/null; st=""
shown=$(grep -c "Result: " "$work/out.txt")
[ "$shown" -ge 12 ] || fail "only $shown units finished before the kill"

rec="$work/units.jsonl"
[ -s "$rec" ] || fail "no record file"
[ "$(tail -c 1 "$rec" | od -An -c | tr -d ' ')" = '\n' ] || fail "the record file ends in half a line"
lines=$(wc -l < "$rec")
while IFS= read -r line; do
  jq -e '.result == "success" and (.port | test("^sim[123]$"))' <<< "$line" > /dev/null || fail "not a whole record: $line"
done < "$rec"
# Each unit is recorded before its result is shown: every unit shown is in the record, and at most
# one more per port (recorded, not yet shown when the kill came).
[ "$lines" -ge "$shown" ] && [ "$lines" -le $((shown + 3)) ] || fail "$lines records for $shown finished units"
for p in sim1 sim2 sim3; do
  n=$(grep -c "^$p unit [0-9]*: Result: " "$work/out.txt")
  r=$(jq -r "select(.port == \"$p\") | .port" "$rec" | wc -l)
  [ "$r" -ge "$n" ] || fail "$p: $n units finished, $r recorded"
done
echo "PASS: $lines records, $shown units shown finished"
