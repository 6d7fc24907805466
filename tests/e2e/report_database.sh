#!/usr/bin/env bash
# `report postgresql://...` against a PostgreSQL 15 server of the test's own, holding the records
# of a record file pushed into it: the figures, text and JSON, byte for byte those of the report
# over the file itself.
#   same     a few hundred records of two hosts: ports of both, stations on three clocks, days
#            across local midnights, starts in the same second, inputs under several names, a port
#            with three timeouts in a row, units flashed twice; every filter, alone and together
#   migrate  a table of the first schema version (no serial, no local start): the next push brings
#            it up to date, the old rows filled from their records, none twice
#   refused  a database without the table; an address with a password; a server that is down
# Usage: report_database.sh same|migrate|refused TVUFLASH
set -uo pipefail
case_name=$1 tvuflash=$2
work=$(mktemp -d)
chmod 755 "$work"  # the database server runs as another user under root
here=$(dirname "$0")
. "$here/lib/common.sh" || exit 1
cleanup() {
  [ -d "$work/pg" ] && "$here/lib/pg_server.sh" stop "$work/pg"
  [ -n "${KEEP_WORK:-}" ] && echo "kept $work" || rm -rf "$work"
}
trap cleanup EXIT

# make_records N SEED: N records in the order a station appends them (by start, mostly).
make_records() {
  python3 - "$1" "$2" <<'EOF'
import datetime, json, random, sys
n, seed = int(sys.argv[1]), int(sys.argv[2])
rnd = random.Random(seed)
clocks = {"bench1": 60, "bench2": -300, "line3": 0}
inputs = [("a" * 64, ["/srv/fw/main.h86", "C:\\fw\\main.h86", "main-v2.h86"]),
          ("b" * 64, ["/srv/fw/boot.h86"]), ("", [""]), ("c" * 64, [""])]
t = datetime.datetime(2026, 12, 21, 21, 30, tzinfo=datetime.timezone.utc)
for i in range(n):
    # Runs end late in the evening and go on past midnight; a few start in the same second.
    if rnd.random() > 0.15:
        t += datetime.timedelta(seconds=rnd.choice([7, 45, 300, 1800, 5400]))
    host = rnd.choice(list(clocks))
    port = rnd.choice(["COM3", "COM12", "COM5", "ttyUSB0", ""])
    offset = clocks[host]
    local = t + datetime.timedelta(minutes=offset)
    text = local.strftime("%Y-%m-%dT%H:%M:%S")
    if host == "line3":
        text += "Z" if i % 2 else ""
    else:
        text += "%+03d:%02d" % (offset // 60 if offset >= 0 else -((-offset) // 60), abs(offset) % 60)
    result = rnd.choice(["success"] * 12 + ["timeout", "checksum", "no answer"])
    blocks = rnd.choice([0, 20, 160, 4096])
    resends = rnd.choice([0] * 20 + [1, 2, 3, 500])
    sha, names = rnd.choice(inputs)
    r = {"record_id": "rec-%d-%06d" % (seed, i), "program": "tvuflash 1.0", "host": host, "port": port,
         "kind": "main", "input": rnd.choice(names), "input_sha256": sha or None,
         "blocks": blocks, "verified": result == "success" and rnd.random() > 0.2, "result": result,
         "message": "" if result == "success" else "block %d: %s" % (rnd.randrange(blocks + 1), result),
         "resends": resends, "started": text, "ended": text,
         "seconds": rnd.choice([round(rnd.uniform(0.1, 90), 3), 0.1, 0.2, 12.5]),
         "unit_serial": rnd.choice([None, None, "SN%d" % rnd.randrange(40)])}
    if rnd.random() < 0.05:
        del r["seconds"]
    print(json.dumps(r))
# Three timeouts in a row on one port of one host: its cable is flagged.
for k in range(3):
    t += datetime.timedelta(seconds=60)
    local = t + datetime.timedelta(hours=1)
    print(json.dumps({"record_id": "rec-%d-flag%d" % (seed, k), "host": "bench1", "port": "COM7",
                      "result": "timeout", "blocks": 10, "resends": 0, "seconds": 30.0,
                      "started": local.strftime("%Y-%m-%dT%H:%M:%S") + "+01:00", "unit_serial": "SN99"}))
# A unit flashed twice whose serial has a quote and a backslash in it.
for k in range(2):
    t += datetime.timedelta(seconds=90)
    print(json.dumps({"record_id": "rec-%d-quote%d" % (seed, k), "host": "line3", "port": "COM%d" % (k + 1),
                      "result": "success", "blocks": 10, "seconds": 20.0,
                      "started": t.strftime("%Y-%m-%dT%H:%M:%SZ"), "unit_serial": 'Q"1\\'}))
EOF
}

# same_report NAME FILE ARGS...: the report of FILE and of the database with ARGS agree.
same_report() {
  local name=$1 file=$2
  shift 2
  "$tvuflash" report "$file" --json "$@" > "$work/$name.file.json" 2> "$work/$name.err" ||
    show_fail "$work/$name.err" "$name: the report over the file failed"
  "$tvuflash" report "$uri" --json "$@" > "$work/$name.db.json" 2> "$work/$name.err" ||
    show_fail "$work/$name.err" "$name: the report over the database failed"
  cmp -s "$work/$name.file.json" "$work/$name.db.json" ||
    fail "$name: the database's JSON differs from the file's: $(diff <(python3 -m json.tool "$work/$name.file.json") \
      <(python3 -m json.tool "$work/$name.db.json") | head -20)"
  "$tvuflash" report "$file" "$@" > "$work/$name.file.txt" 2>&1
  "$tvuflash" report "$uri" "$@" > "$work/$name.db.txt" 2>&1
  cmp -s "$work/$name.file.txt" "$work/$name.db.txt" ||
    fail "$name: the database's text differs from the file's: $(diff "$work/$name.file.txt" "$work/$name.db.txt" | head)"
}

push() {
  "$tvuflash" records push "$1" --to "$uri" > "$work/push.txt" 2>&1 || show_fail "$work/push.txt" "records push failed"
}

start_server() { uri=$("$here/lib/pg_server.sh" start "$work/pg") || fail "the PostgreSQL server did not start"; }

case $case_name in
same)
  start_server
  make_records 400 1 > "$work/units.jsonl"
  push "$work/units.jsonl"
  [ "$(psql "$uri" -Atc "SELECT count(*) FROM tvuflash_records")" = 405 ] || fail "the push did not store the 405 records"
  # The figures the comparison rests on are there to compare.
  python3 - "$work/units.jsonl" <<'EOF' || fail "the fixture lacks what it is to show"
import json, sys
rows = [json.loads(l) for l in open(sys.argv[1])]
assert len({r["started"] for r in rows}) < len(rows), "no starts in the same second"
assert len({r["host"] for r in rows}) == 3 and any(r["port"] == "" for r in rows)
assert len({r["started"][:10] for r in rows}) >= 3
EOF
  "$tvuflash" report "$uri" --json > "$work/all.json" || fail "the report over the database failed"
  python3 - "$work/all.json" <<'EOF' || fail "the database's figures lack what the fixture holds: $(cat "$work/all.json")"
import json, sys
f = json.load(open(sys.argv[1]))
assert f["units"] == 405
flagged = [p["port"] for p in f["flagged_ports"]]
assert "bench1:COM7" in flagged and len(flagged) < len(f["by_port"]), flagged
assert any(len(i["names"]) == 2 for i in f["by_input"]), f["by_input"]
assert len(f["by_day"]) >= 3
EOF
  # Each case: a name and the filter; each compared as JSON and as text.
  set -f  # "--port ?" is no pattern
  while read -r name args; do
    # shellcheck disable=SC2086
    same_report "$name" "$work/units.jsonl" $args
  done <<'EOF'
all
since-day       --since 2026-12-22
until-day       --until 2026-12-22
one-day         --since 2026-12-23 --until 2026-12-23
since-local     --since 2026-12-22T10:00
until-local     --until 2026-12-22T06:30:15
instants        --since 2026-12-22T10:00+01:00 --until 2026-12-22T12:30-05:00
two-hours       --since 2026-12-22T09:00+00:00 --until 2026-12-22T11:00+00:00
port            --port COM12
port-of-host    --port bench2:COM3 --port ttyUSB0
port-unknown    --port ?
port-host-unknown --port line3:? --port bench1:COM7
port-and-day    --port COM5 --since 2026-12-22 --until 2026-12-22
nothing         --since 2030-01-01
EOF
  set +f
  # A host and a serial, against a file of just those records.
  python3 -c '
import json, sys
for l in open(sys.argv[1]):
    if json.loads(l)["host"] == "bench2": print(l, end="")' "$work/units.jsonl" > "$work/bench2.jsonl"
  "$tvuflash" report "$work/bench2.jsonl" --json > "$work/host.expected"
  "$tvuflash" report "$uri" --json --host bench2 > "$work/host.json" || fail "the report with --host failed"
  cmp -s "$work/host.expected" "$work/host.json" || fail "--host bench2: not the figures of bench2's records"
  python3 -c '
import json, sys
for l in open(sys.argv[1]):
    r = json.loads(l)
    if r.get("unit_serial") in ("SN7", "SN99"): print(l, end="")' "$work/units.jsonl" > "$work/serials.jsonl"
  "$tvuflash" report "$work/serials.jsonl" --json > "$work/serials.expected"
  "$tvuflash" report "$uri" --json --unit-serial SN7 --unit-serial SN99 > "$work/serials.json" ||
    fail "the report with --unit-serial failed"
  cmp -s "$work/serials.expected" "$work/serials.json" || fail "--unit-serial: not the figures of those units' runs"
  # The page is written from the same figures.
  "$tvuflash" report "$uri" --html "$work/page.html" > /dev/null || fail "the page over the database failed"
  grep -q "check the cable or adapter of bench1:COM7" "$work/page.html" || fail "the page lacks the flagged port"
  ;;
migrate)
  start_server
  # The table as the first version of the program made it, with two records in it.
  psql -q "$uri" -v ON_ERROR_STOP=1 > /dev/null <<'EOF' || fail "cannot make the first version's table"
CREATE TABLE tvuflash_schema (version integer NOT NULL);
INSERT INTO tvuflash_schema VALUES (1);
CREATE TABLE tvuflash_records (
  record_id text PRIMARY KEY,
  program text, host text, port text, device text, port_path text, usb_serial text, baud integer,
  kind text, input text, input_sha256 text, blocks bigint, file_checksum text, unit_checksum text,
  unit_version text, verified boolean, result text, message text, resends bigint, erase_errors bigint,
  reconnects bigint, resumed boolean, started timestamptz, ended timestamptz, seconds double precision,
  record jsonb NOT NULL,
  received timestamptz DEFAULT now());
CREATE INDEX tvuflash_records_port ON tvuflash_records (host, port);
EOF
  make_records 30 2 > "$work/units.jsonl"
  head -n 2 "$work/units.jsonl" | while IFS= read -r line; do
    psql -q "$uri" -v ON_ERROR_STOP=1 -v rec="$line" > /dev/null <<'EOF' || exit 1
INSERT INTO tvuflash_records
SELECT (jsonb_populate_record(NULL::tvuflash_records,
          :'rec'::jsonb || jsonb_build_object('record', :'rec'::jsonb, 'received', now()))).*;
EOF
  done || fail "cannot store the first version's rows"
  "$tvuflash" report "$uri" > "$work/old.txt" 2>&1; rc=$?
  [ "$rc" -eq 1 ] && grep -q "schema version 1" "$work/old.txt" || show_fail "$work/old.txt" "a table of version 1: status $rc"
  push "$work/units.jsonl"
  [ "$(psql "$uri" -Atc "SELECT max(version) FROM tvuflash_schema")" = 2 ] || fail "the schema version is not 2"
  [ "$(psql "$uri" -Atc "SELECT count(*), count(DISTINCT record_id), count(started_local), count(seq) FROM tvuflash_records")" = "35|35|35|35" ] ||
    fail "the table after the push: $(psql "$uri" -Atc "SELECT count(*), count(started_local), count(seq) FROM tvuflash_records")"
  # The old rows' serials come from their records.
  [ "$(psql "$uri" -Atc "SELECT count(*) FROM tvuflash_records WHERE unit_serial IS DISTINCT FROM record->>'unit_serial'")" = 0 ] ||
    fail "the old rows' unit_serial was not filled from their records"
  psql "$uri" -Atc "SELECT indexname FROM pg_indexes WHERE tablename = 'tvuflash_records'" > "$work/indexes"
  for i in started host port unit_serial; do
    grep -qx "tvuflash_records_$i" "$work/indexes" || fail "no index tvuflash_records_$i: $(cat "$work/indexes")"
  done
  same_report migrated "$work/units.jsonl"
  # A later version than the program knows is left alone.
  psql -q "$uri" -c "UPDATE tvuflash_schema SET version = 3"
  "$tvuflash" report "$uri" > "$work/later.txt" 2>&1
  grep -q "later schema (version 3)" "$work/later.txt" || show_fail "$work/later.txt" "a later version was not refused"
  ;;
refused)
  start_server
  "$tvuflash" report "$uri" > "$work/none.txt" 2>&1; rc=$?
  [ "$rc" -eq 1 ] && grep -q "no records table" "$work/none.txt" || show_fail "$work/none.txt" "no table: status $rc"
  "$tvuflash" report "postgresql://tvu:secret@db/factory" > "$work/pw.txt" 2>&1; rc=$?
  [ "$rc" -eq 2 ] && grep -q "holds a password" "$work/pw.txt" || show_fail "$work/pw.txt" "a password: status $rc"
  "$here/lib/pg_server.sh" stop "$work/pg"
  "$tvuflash" report "$uri" > "$work/down.txt" 2>&1; rc=$?
  [ "$rc" -eq 1 ] && grep -q "cannot reach the database" "$work/down.txt" || show_fail "$work/down.txt" "server down: status $rc"
  ;;
*) fail "unknown case $case_name" ;;
esac
echo PASS
