#!/usr/bin/env bash
# Records forwarded to real engines started here: a PostgreSQL 15 server of the test's own and an
# HTTP receiver on 127.0.0.1 that can fail, hang or lose its answer.
#   postgres  a station of 8 virtual units whose server is stopped after 3 records and started again
#             after 6: 8 rows, 8 lines in the local file, the same record ids, none twice, in the
#             file's order; the wait shown; `records push` of the same file again adds nothing
#   http      uploads whose receiver answers 500, hangs, or keeps the record and loses its answer:
#             each record kept once, in order; a record left waiting goes at the next start
#   refused   a password in the address, --forward without --record: status 2, nothing run
# Usage: forward_records.sh postgres|http|refused TVUFLASH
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
  rm -rf "$work"
}
trap cleanup EXIT
for ((a = 0; a < 20 * 128; a += 16)); do record 0 "$a" 00112233445566778899AABBCCDDEEFF; done > "$work/fw.h86"
record 1 0 "" >> "$work/fw.h86"
# The ids the local file's records are kept under.
local_ids() {
  python3 -c '
import hashlib, json, sys
for line in open(sys.argv[1], "rb"):
    line = line.rstrip(b"\r\n")
    rid = json.loads(line).get("record_id")
    print(rid if rid else "sha256:" + hashlib.sha256(line).hexdigest())' "$1" | sort
}
lines() { if [ -f "$1" ]; then grep -c . "$1"; else echo 0; fi; }

case $case_name in
postgres)
  uri=$("$here/lib/pg_server.sh" start "$work/pg") || fail "the PostgreSQL server did not start"
  # Tick mode: a unit takes a second or so, time enough to stop and start the server between units.
  "$tvuflash" station "$work/fw.h86" --simulate 1 --count 8 --sim-no-pacing --data-dir "$work/data" \
    --record "$work/units.jsonl" --forward "$uri" > "$work/out.txt" 2>&1 &
  station=$!
  pids+=($station)
  stopped=0
  while kill -0 "$station" 2>/dev/null; do
    n=$(lines "$work/units.jsonl")
    if [ "$stopped" -eq 0 ] && [ "$n" -ge 3 ]; then "$here/lib/pg_server.sh" stop "$work/pg"; stopped=1; fi
    if [ "$stopped" -eq 1 ] && [ "$n" -ge 6 ]; then "$here/lib/pg_server.sh" again "$work/pg"; stopped=2; fi
    sleep 0.05
  done
  wait "$station"; rc=$?
  [ "$stopped" -eq 2 ] || show_fail "$work/out.txt" "the server was not stopped and started again during the station"
  [ "$rc" -eq 0 ] || show_fail "$work/out.txt" "station exit status $rc, expected 0"
  [ "$(lines "$work/units.jsonl")" -eq 8 ] || show_fail "$work/out.txt" "not 8 lines in the local file"
  grep -q "records: [0-9]* waiting for postgresql://" "$work/out.txt" ||
    show_fail "$work/out.txt" "the station did not show the records waiting while the server was down"
  python3 "$here/lib/check_records.py" "$here/../../docs/record.schema.json" "$work/units.jsonl" ||
    fail "the station's records do not hold to the schema"
  # The backlog went in order: the table's order of arrival is the file's.
  diff <(python3 -c '
import json, sys
for line in open(sys.argv[1]): print(json.loads(line)["record_id"])' "$work/units.jsonl") \
    <(psql "$uri" -Atc "SELECT record_id FROM tvuflash_records ORDER BY seq") > /dev/null ||
    fail "the table's order of arrival is not the file's"
  psql "$uri" -Atc "SELECT record_id FROM tvuflash_records ORDER BY 1" > "$work/db_ids" || fail "cannot read the table"
  local_ids "$work/units.jsonl" > "$work/file_ids"
  diff "$work/file_ids" "$work/db_ids" > /dev/null || fail "the table's record ids differ from the file's: $(diff "$work/file_ids" "$work/db_ids")"
  [ "$(psql "$uri" -Atc "SELECT count(*) FROM tvuflash_records WHERE result = 'success' AND port = 'sim1'
        AND record->>'result' = 'success' AND started IS NOT NULL")" = 8 ] || fail "the rows' columns do not hold the records' fields"
  # The file pushed again, its state file gone: nothing is stored twice.
  rm -f "$work"/units.jsonl.forwarded-*
  "$tvuflash" records push "$work/units.jsonl" --to "$uri" > "$work/push.txt" 2>&1 || show_fail "$work/push.txt" "records push failed"
  grep -q "units.jsonl: 8 records sent to" "$work/push.txt" || show_fail "$work/push.txt" "records push did not send the 8 again"
  [ "$(psql "$uri" -Atc "SELECT count(*) FROM tvuflash_records")" = 8 ] || fail "records push stored a record twice"
  # A foreign file's record with a value its column cannot take is kept whole in the jsonb, and
  # does not hold up the record after it.
  python3 -c '
import json, sys
first = json.loads(open(sys.argv[1]).readline())
bad = dict(first, record_id="00000000-0000-7000-8000-0000000000b1", baud="x")
good = dict(first, record_id="00000000-0000-7000-8000-0000000000b2")
print(json.dumps(bad)); print(json.dumps(good))' "$work/units.jsonl" > "$work/foreign.jsonl"
  "$tvuflash" records push "$work/foreign.jsonl" --to "$uri" > "$work/push3.txt" 2>&1 ||
    show_fail "$work/push3.txt" "records push of a record with a wrongly typed field failed"
  [ "$(psql "$uri" -Atc "SELECT count(*) FROM tvuflash_records WHERE record_id LIKE '%-0000000000b_'
        AND record->>'kind' = 'main'")" = 2 ] || fail "the foreign file's two records are not both in the table"
  [ "$(psql "$uri" -Atc "SELECT coalesce(result, 'none') || ' ' || (record->>'baud')
        FROM tvuflash_records WHERE record_id LIKE '%-0000000000b1'")" = "none x" ] ||
    fail "the wrongly typed record is not kept whole in the jsonb only"
  psql "$uri" -Atc "DELETE FROM tvuflash_records WHERE record_id LIKE '%-0000000000b_'" > /dev/null
  # The server down: the push says what waits, and fails.
  "$here/lib/pg_server.sh" stop "$work/pg"
  rm -f "$work"/units.jsonl.forwarded-*
  "$tvuflash" records push "$work/units.jsonl" --to "$uri" > "$work/push2.txt" 2>&1; rc=$?
  [ "$rc" -eq 1 ] || show_fail "$work/push2.txt" "records push to a stopped server: status $rc, expected 1"
  grep -q "8 still waiting" "$work/push2.txt" || show_fail "$work/push2.txt" "records push did not say what waits"
  ;;
http)
  python3 "$here/lib/record_receiver.py" "$work" & pids+=($!)
  for _ in $(seq 100); do [ -f "$work/port" ] && break; sleep 0.05; done
  [ -f "$work/port" ] || fail "the receiver did not start"
  url="http://127.0.0.1:$(cat "$work/port")/records"
  printf '500\n500\ndrop\n' > "$work/plan"
  for i in 1 2; do
    "$tvuflash" upload "$work/fw.h86" --simulate --sim-no-pacing --fast --data-dir "$work/data" \
      --record "$work/units.jsonl" --forward "$url" > "$work/up$i.txt" 2>&1 || show_fail "$work/up$i.txt" "upload $i failed"
  done
  [ "$(lines "$work/records.jsonl")" -eq 2 ] || fail "the receiver keeps $(lines "$work/records.jsonl") records, expected 2"
  [ "$(lines "$work/requests")" -ge 5 ] || fail "the failed requests were not tried again"
  diff <(local_ids "$work/units.jsonl") <(sort "$work/requests" | uniq) > /dev/null || fail "the keys are not the records' ids"
  # A receiver that hangs: the upload ends anyway, says what waits; the next start sends it.
  echo hang > "$work/plan"
  "$tvuflash" upload "$work/fw.h86" --simulate --sim-no-pacing --fast --data-dir "$work/data" \
    --record "$work/units.jsonl" --forward "$url" > "$work/up3.txt" 2>&1 || show_fail "$work/up3.txt" "upload 3 failed"
  grep -q "^records: 1 waiting for $url" "$work/up3.txt" || show_fail "$work/up3.txt" "the waiting record is not told"
  "$tvuflash" upload "$work/fw.h86" --simulate --sim-no-pacing --fast --data-dir "$work/data" \
    --record "$work/units.jsonl" --forward "$url" > "$work/up4.txt" 2>&1 || show_fail "$work/up4.txt" "upload 4 failed"
  [ "$(lines "$work/records.jsonl")" -eq 4 ] || fail "the receiver keeps $(lines "$work/records.jsonl") records, expected 4"
  diff <(local_ids "$work/units.jsonl") <(local_ids "$work/records.jsonl") > /dev/null || fail "the receiver's records differ from the file's"
  ;;
refused)
  "$tvuflash" upload "$work/fw.h86" --simulate --record "$work/u.jsonl" --forward "postgresql://tvu:secret@db/factory" \
    > "$work/out.txt" 2>&1; rc=$?
  [ "$rc" -eq 2 ] && grep -q "the address holds a password" "$work/out.txt" || show_fail "$work/out.txt" "a password in the address: status $rc"
  "$tvuflash" upload "$work/fw.h86" --simulate --forward "https://mes.local/units" > "$work/out2.txt" 2>&1; rc=$?
  [ "$rc" -eq 2 ] && grep -q "needs --record FILE" "$work/out2.txt" || show_fail "$work/out2.txt" "--forward without --record: status $rc"
  ;;
*) fail "unknown case $case_name" ;;
esac
[ -n "${SHOW_OUTPUT:-}" ] && cat "$work/out.txt"
echo PASS
