#!/usr/bin/env bash
# `tvuflash report postgresql://...` over a records table of many rows (a factory's year is about
# 10 million): the time of the whole report and of the report with each filter, beside the report
# over the same records as a file. The rows are made by the server itself (generate_series):
# 16 hosts of 8 ports on two clocks, a year of starts, 3 inputs, one unit in ten failing, serials
# of which some are flashed twice. The server is one of the tests' own (tests/e2e/lib/pg_server.sh).
# Usage: [BENCH_WITH_FILE=1] bench/report_db.sh [BUILD_DIR] [ROWS]   (default: build, 1000000)
set -euo pipefail
build=${1:-build}
rows=${2:-1000000}
tvuflash="$build/cli/tvuflash"
[ -x "$tvuflash" ] || { echo "build first: $tvuflash not found" >&2; exit 2; }
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
chmod 755 "$work"
cleanup() { [ -d "$work/pg" ] && "$here/../tests/e2e/lib/pg_server.sh" stop "$work/pg"; rm -rf "$work"; }
trap cleanup EXIT
uri=$("$here/../tests/e2e/lib/pg_server.sh" start "$work/pg")
# The write-ahead log of the bulk insert kept small: the disk is shared.
psql -q "$uri" -c "ALTER SYSTEM SET max_wal_size = '128MB'" -c "SELECT pg_reload_conf()" > /dev/null

# The table as the program makes it: one record pushed.
echo '{"record_id":"first","host":"h0","port":"COM1","result":"success","started":"2026-01-01T00:00:00+01:00","seconds":1}' \
  > "$work/one.jsonl"
"$tvuflash" records push "$work/one.jsonl" --to "$uri" > /dev/null
start=$(date +%s.%N)
psql -q "$uri" -v ON_ERROR_STOP=1 -v rows="$rows" <<'EOF'
INSERT INTO tvuflash_records (record_id, program, host, port, kind, input, input_sha256, blocks, verified, result,
  message, resends, started, ended, seconds, unit_serial, started_local, record)
SELECT g.id, 'tvuflash 1.0', g.host, g.port, 'main', g.input, md5(g.input) || md5(g.input), 2112, g.result = 'success',
  g.result, CASE WHEN g.result = 'success' THEN '' ELSE 'block 17: ' || g.result END, g.resends,
  g.started, g.started + make_interval(secs => g.seconds), g.seconds, g.serial, g.local,
  jsonb_build_object('record_id', g.id, 'host', g.host, 'port', g.port, 'kind', 'main', 'input', g.input,
    'input_sha256', md5(g.input) || md5(g.input), 'blocks', 2112, 'verified', g.result = 'success',
    'result', g.result, 'resends', g.resends, 'seconds', g.seconds, 'unit_serial', g.serial,
    'started', to_char(g.local, 'YYYY-MM-DD"T"HH24:MI:SS') || g.offset_text)
FROM (
  SELECT 'bench-' || i AS id, 'line' || (i % 16) AS host, 'COM' || (1 + (i / 16) % 8) AS port,
    (ARRAY['/srv/fw/main-1.h86', '/srv/fw/main-2.h86', 'C:\fw\boot.h86'])[1 + i % 3] AS input,
    CASE WHEN i % 10 = 3 THEN 'timeout' WHEN i % 20 = 7 THEN 'checksum' ELSE 'success' END AS result,
    (i % 7) * (i % 3) AS resends,
    round((40 + (i % 97) * 0.37)::numeric, 2)::float8 AS seconds,
    CASE WHEN i % 50 = 0 THEN NULL ELSE 'SN' || (i % (:rows - :rows / 100)) END AS serial,
    t.started,
    (t.started AT TIME ZONE 'UTC') + (CASE WHEN i % 16 < 8 THEN interval '1 hour' ELSE interval '-5 hours' END) AS local,
    CASE WHEN i % 16 < 8 THEN '+01:00' ELSE '-05:00' END AS offset_text
  FROM generate_series(1, :rows) AS i,
    LATERAL (SELECT date_trunc('second', timestamptz '2026-01-01 06:00:00+00' + make_interval(secs => i * (365.0 * 86400 / :rows))) AS started) t
) g;
ANALYZE tvuflash_records;
EOF
made=$(echo "$(date +%s.%N) - $start" | bc)
size=$(psql "$uri" -Atc "SELECT pg_size_pretty(pg_total_relation_size('tvuflash_records'))")
echo "rows: $(psql "$uri" -Atc "SELECT count(*) FROM tvuflash_records") (made in ${made%.*} s; table and indexes $size)"

# timed LABEL ARGS...: the report's wall time, best of three.
timed() {
  local label=$1 best="" s e t
  shift
  for _ in 1 2 3; do
    s=$(date +%s.%N)
    "$@" > "$work/out" 2> "$work/err" || { cat "$work/err" >&2; exit 1; }
    e=$(date +%s.%N)
    t=$(echo "$e - $s" | bc)
    if [ -z "$best" ] || [ "$(echo "$t < $best" | bc)" -eq 1 ]; then best=$t; fi
  done
  printf '%-42s %6.2f s\n' "$label" "$best"
}
timed "report (whole table, --json)" "$tvuflash" report "$uri" --json
timed "report --since a month" "$tvuflash" report "$uri" --json --since 2026-06-01 --until 2026-06-30
timed "report --since a day" "$tvuflash" report "$uri" --json --since 2026-06-15 --until 2026-06-15
timed "report --host line3" "$tvuflash" report "$uri" --json --host line3
timed "report --port line3:COM2" "$tvuflash" report "$uri" --json --port line3:COM2
timed "report --unit-serial SN4711" "$tvuflash" report "$uri" --json --unit-serial SN4711
# The same records as a file, for the report over files beside it (BENCH_WITH_FILE=1: it takes
# about 450 bytes a row of disk).
[ -n "${BENCH_WITH_FILE:-}" ] || exit 0
psql "$uri" -Atc "COPY (SELECT record::text FROM tvuflash_records ORDER BY started, seq) TO STDOUT" > "$work/all.jsonl"
timed "report over the same records as a file" "$tvuflash" report "$work/all.jsonl" --json
