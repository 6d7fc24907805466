#!/usr/bin/env bash
# tvuflash report over record files made by virtual units: three stations' files of thousands of
# lines (tests/e2e/data, made by scripts/make-station-records.sh), checked against what jq counts
# in the same files; lines that are no records; the filters; what is no record file (/dev/zero, a
# named pipe) refused, standard input and a signal while it waits; control characters of the
# records escaped; the page; and a fresh station of four units, one behind a bad cable, whose port
# the report flags.
# Usage: report_over_pty.sh TVUFLASH BUILD_DIR SOURCE_DIR
set -uo pipefail
tvuflash=$1 build=$2 source=$3
work=$(mktemp -d)
# The stored files are older versions' records, kept as they were: only what this test's own run
# writes (in $work) is checked against today's record schema.
old=$(mktemp -d)
trap 'rm -rf "$old"; check_records_and_remove "$work"' EXIT
. "$(dirname "$0")/lib/common.sh" || exit 1
command -v jq > /dev/null || fail "jq is needed (scripts/install-deps.sh installs it)"

for s in bench rack repair; do gzip -dc "$source/tests/e2e/data/$s.jsonl.gz" > "$old/$s.jsonl" || fail "no $s records"; done
files=("$old/bench.jsonl" "$old/rack.jsonl" "$old/repair.jsonl")
lines=$(cat "${files[@]}" | wc -l)
[ "$lines" -ge 2000 ] || fail "the record files hold only $lines lines"

# --- the figures, as jq counts them ---------------------------------------------------------
"$tvuflash" report "${files[@]}" --json > "$work/r.json" 2> "$work/r.err"; rc=$?
[ "$rc" -eq 0 ] || show_fail "$work/r.err" "report --json: exit status $rc"
all=$(jq -s 'length' "${files[@]}")
ok=$(jq -s '[.[] | select(.result == "success")] | length' "${files[@]}")
jq -e --argjson all "$all" --argjson ok "$ok" '.units == $all and .successes == $ok and .lines_not_records == 0' \
  "$work/r.json" > /dev/null || show_fail "$work/r.json" "units $all, successes $ok expected"
jq -s -c 'map(select(.result != "success")) | group_by(.result) | map({(.[0].result): length}) | add // {}' \
  "${files[@]}" > "$work/failures.expected"
jq -c '.failures' "$work/r.json" > "$work/failures.got"
cmp -s "$work/failures.expected" "$work/failures.got" || fail "failures by result: $(cat "$work/failures.got"), expected $(cat "$work/failures.expected")"
jq -s -c 'group_by(.port) | map({port: .[0].port, units: length, successes: (map(select(.result == "success")) | length)})' \
  "${files[@]}" > "$work/ports.expected"
jq -c '.by_port | map({port, units, successes})' "$work/r.json" > "$work/ports.got"
cmp -s "$work/ports.expected" "$work/ports.got" || fail "by port: $(cat "$work/ports.got"), expected $(cat "$work/ports.expected")"
jq -s -c 'group_by(.input_sha256) | map({input_sha256: .[0].input_sha256, units: length}) | sort_by(.input_sha256)' \
  "${files[@]}" > "$work/inputs.expected"
jq -c '.by_input | map({input_sha256, units}) | sort_by(.input_sha256)' "$work/r.json" > "$work/inputs.got"
cmp -s "$work/inputs.expected" "$work/inputs.got" || fail "by input: $(cat "$work/inputs.got")"
jq -e '.by_input | all(.names | length == 1)' "$work/r.json" > /dev/null || fail "by input: the file names"
jq -s -c 'group_by(.started[0:10]) | map({day: .[0].started[0:10], units: length})' "${files[@]}" > "$work/days.expected"
jq -c '.by_day | map({day, units})' "$work/r.json" > "$work/days.got"
cmp -s "$work/days.expected" "$work/days.got" || fail "by day: $(cat "$work/days.got")"
slowest=$(jq -s 'map(.seconds) | max' "${files[@]}")
jq -e --argjson s "$slowest" '.slowest_seconds == $s and .median_seconds > 0 and .median_seconds <= $s' "$work/r.json" \
  > /dev/null || fail "times per unit: $(jq -c '[.median_seconds, .slowest_seconds]' "$work/r.json"), slowest $slowest"
# The bad cable (every third block damaged), the port whose units all hang and the noisy line
# whose units time out again and again; nothing else.
jq -e '[.flagged_ports[].port] == ["COM6", "COM7", "ttyUSB3"]' "$work/r.json" > /dev/null ||
  fail "flagged ports: $(jq -c '.flagged_ports' "$work/r.json")"
jq -e '(.units_per_hour | map(.units) | add) == .units' "$work/r.json" > /dev/null || fail "units per hour do not add up"

# --- text: the same figures for a person ------------------------------------------------------
"$tvuflash" report "${files[@]}" > "$work/r.txt" 2>&1 || show_fail "$work/r.txt" "report: exit status $?"
grep -q "^Units: $all, successes: $ok " "$work/r.txt" || show_fail "$work/r.txt" "text: no units line"
grep -q "^check the cable or adapter of ttyUSB3" "$work/r.txt" || show_fail "$work/r.txt" "text: ttyUSB3 not flagged"
grep -q "modem-3.1.h86: " "$work/r.txt" || show_fail "$work/r.txt" "text: no input by name"

# --- lines that are no records are counted and named, never fatal ----------------------------
cp "$old/repair.jsonl" "$old/mixed.jsonl"
printf 'written by hand\n{"port":"COM9"}\n{"result":"success","started":"2026-' >> "$old/mixed.jsonl"
"$tvuflash" report "$old/mixed.jsonl" > "$work/mixed.txt" 2>&1; rc=$?
[ "$rc" -eq 0 ] || show_fail "$work/mixed.txt" "lines that are no records: exit status $rc"
n=$(wc -l < "$old/repair.jsonl")
grep -q "^3 lines are not a record:" "$work/mixed.txt" || show_fail "$work/mixed.txt" "the bad lines are not counted"
grep -q "mixed.jsonl:$((n + 1)): not JSON" "$work/mixed.txt" || show_fail "$work/mixed.txt" "a bad line is not named"
grep -q "mixed.jsonl:$((n + 2)): no result" "$work/mixed.txt" || show_fail "$work/mixed.txt" "a bad line is not named"
grep -q "^Units: $n," "$work/mixed.txt" || show_fail "$work/mixed.txt" "the records around bad lines are lost"

# --- filters ----------------------------------------------------------------------------------
usb3=$(jq -s 'map(select(.port == "ttyUSB3")) | length' "${files[@]}")
"$tvuflash" report "${files[@]}" --port ttyUSB3 --json | jq -e --argjson n "$usb3" '.units == $n' > /dev/null ||
  fail "--port ttyUSB3: not $usb3 units"
day=$(jq -r -s '.[0].started[0:10]' "${files[@]}")
next=$(date -d "$day + 1 day" +%F)
"$tvuflash" report "${files[@]}" --since "$next" --json | jq -e '.units == 0' > /dev/null || fail "--since tomorrow"
"$tvuflash" report "${files[@]}" --since "$day" --until "$day" --json | jq -e --argjson n "$all" '.units == $n' \
  > /dev/null || fail "--since and --until the records' day"
"$tvuflash" report "${files[@]}" --since soon > /dev/null 2>&1; rc=$?
[ "$rc" -eq 2 ] || fail "--since soon: exit status $rc, expected 2"
# --host and --unit-serial, each given more than once, with --port; an empty serial is refused.
printf '%s\n' '{"host":"a","port":"COM3","result":"success","started":"2026-12-22T09:00:00Z","unit_serial":"SN1"}' \
  '{"host":"a","port":"COM4","result":"timeout","started":"2026-12-22T09:05:00Z","unit_serial":"SN1"}' \
  '{"host":"b","port":"COM3","result":"success","started":"2026-12-22T09:10:00Z","unit_serial":"SN1"}' \
  '{"host":"b","port":"COM3","result":"success","started":"2026-12-22T09:20:00Z","unit_serial":"SN2"}' \
  '{"host":"c","port":"COM3","result":"success","started":"2026-12-22T09:30:00Z","unit_serial":null}' > "$work/sn.jsonl"
"$tvuflash" report "$work/sn.jsonl" --unit-serial SN1 --json > "$work/sn.json" || fail "--unit-serial SN1"
jq -e '.units == 3 and .failed_unit_count == 1 and .failed_units[0].port == "a:COM4" and
       .reflashed_units == [{"unit_serial":"SN1","successes":2,"first_started":"2026-12-22T09:00:00+00:00",
                             "last_started":"2026-12-22T09:10:00+00:00","ports":["a:COM3","b:COM3"]}]' \
  "$work/sn.json" > /dev/null || show_fail "$work/sn.json" "--unit-serial SN1: its runs"
"$tvuflash" report "$work/sn.jsonl" --host a --host c --json | jq -e '.units == 3' > /dev/null || fail "--host a --host c"
"$tvuflash" report "$work/sn.jsonl" --unit-serial SN1 --unit-serial SN2 --host b --port COM3 --json |
  jq -e '.units == 2' > /dev/null || fail "--unit-serial twice with --host and --port"
"$tvuflash" report "$work/sn.jsonl" --unit-serial SN1 > "$work/sn.txt" || fail "--unit-serial SN1, text"
grep -q "^  S/N SN1: 2 successful runs, first 2026-12-22T09:00:00+00:00, last 2026-12-22T09:10:00+00:00, on a:COM3, b:COM3$" \
  "$work/sn.txt" || show_fail "$work/sn.txt" "text: SN1 is not listed as flashed more than once"
"$tvuflash" report "$work/sn.jsonl" --unit-serial '' > /dev/null 2>&1; rc=$?
[ "$rc" -eq 2 ] || fail "--unit-serial '': exit status $rc, expected 2"
"$tvuflash" report "$work/none.jsonl" > /dev/null 2>&1; rc=$?
[ "$rc" -eq 2 ] || fail "a record file that is not there: exit status $rc, expected 2"

# --- what is no record file: refused at once, never read for ever or waited for -------------
timeout 20 "$tvuflash" report /dev/zero > "$work/zero.out" 2>&1; rc=$?
[ "$rc" -eq 2 ] || show_fail "$work/zero.out" "report /dev/zero: exit status $rc, expected 2 (124: it read for ever)"
grep -q "^error: /dev/zero: is a character device, not a record file$" "$work/zero.out" || show_fail "$work/zero.out" "/dev/zero: no refusal"
mkfifo "$work/fifo"
timeout 20 "$tvuflash" report "$work/fifo" > "$work/fifo.out" 2>&1; rc=$?
[ "$rc" -eq 2 ] || show_fail "$work/fifo.out" "report FIFO: exit status $rc, expected 2 (124: it waited in open)"
grep -q "is a named pipe (FIFO), not a record file; give - to read records from standard input" "$work/fifo.out" ||
  show_fail "$work/fifo.out" "FIFO: no refusal"
# Standard input is read as it comes: records from a pipe, and Ctrl-C or a termination request
# while it waits for more ends the report.
head -3 "$old/bench.jsonl" | "$tvuflash" report - --json | jq -e '.units == 3' > /dev/null || fail "report - from a pipe"
for s in INT TERM; do
  exec 3<> "$work/fifo"  # a writer that writes nothing and stays
  "$tvuflash" report - < "$work/fifo" > "$work/stdin.out" 2>&1 & pid=$!
  for _ in $(seq 100); do grep -q pipe_read "/proc/$pid/wchan" 2> /dev/null && break; sleep 0.05; done
  kill -"$s" "$pid"
  ( sleep 20; kill -KILL "$pid" 2> /dev/null ) & guard=$!
  wait "$pid"; rc=$?
  kill "$guard" 2> /dev/null
  exec 3>&-
  [ "$rc" -eq 130 ] || show_fail "$work/stdin.out" "SIG$s while reading standard input: exit status $rc, expected 130"
  grep -q "^error: stopped while reading standard input$" "$work/stdin.out" || show_fail "$work/stdin.out" "SIG$s: not told"
done

# --- records' texts reach the terminal escaped ------------------------------------------------
printf '%s\n' '{"port":"COM3\nCOM9      9      9  100.0 %","result":"success","started":"2026-12-22T09:00:00+01:00"}' \
  '{"port":"\u001b]0;owned\u0007COM4\r","result":"timeout\u001b[2J","started":"2026-12-22T09:01:00+01:00"}' > "$work/esc.jsonl"
"$tvuflash" report "$work/esc.jsonl" > "$work/esc.out" 2>&1 || show_fail "$work/esc.out" "report of escapes: exit status $?"
! LC_ALL=C grep -q $'[\x01-\x09\x0b-\x1f\x7f]' "$work/esc.out" || show_fail "$work/esc.out" "a control character reached the terminal"
! grep -q "^COM9" "$work/esc.out" || show_fail "$work/esc.out" "a port name forged a row"
grep -q '^COM3\\x0aCOM9 ' "$work/esc.out" && grep -q 'Failures: timeout\\x1b\[2J 1' "$work/esc.out" ||
  show_fail "$work/esc.out" "the control characters are not shown escaped"

# --- the page: self-contained, its charts inline ----------------------------------------------
"$tvuflash" report "${files[@]}" --html "$work/page.html" > "$work/html.out" 2>&1 || show_fail "$work/html.out" "--html"
grep -q "^Report page: $work/page.html" "$work/html.out" || show_fail "$work/html.out" "--html: the page is not named"
[ "$(grep -o '<svg' "$work/page.html" | wc -l)" -eq 3 ] || fail "the page has not its three charts"
! grep -qi '<script\|<link\|<img\|src="\|url(' "$work/page.html" || fail "the page loads something"
grep -q "check the cable or adapter of ttyUSB3" "$work/page.html" || fail "the page does not flag ttyUSB3"
"$tvuflash" report "${files[@]}" --html "$work/no/such/dir/page.html" > /dev/null 2>&1; rc=$?
[ "$rc" -eq 1 ] || fail "a page that cannot be written: exit status $rc, expected 1"

# --- a fresh station: four virtual units, one behind a bad cable -----------------------------
bash "$source/scripts/make-station-records.sh" "$build" "$work/fresh" 3 > "$work/fresh.out" 2>&1 ||
  show_fail "$work/fresh.out" "the stations did not run"
"$tvuflash" report "$work/fresh/bench.jsonl" --json > "$work/fresh.json" || fail "report on the fresh station"
jq -e '.units == 12 and .successes == 12 and [.flagged_ports[].port] == ["ttyUSB3"]' "$work/fresh.json" > /dev/null ||
  show_fail "$work/fresh.json" "the fresh station's bad cable is not flagged"
# The station itself said so while it worked, and in its summary, with its live figures.
grep -q "^ttyUSB3 unit 3: check the cable or adapter of ttyUSB3$" "$work/fresh/bench.out" ||
  show_fail "$work/fresh/bench.out" "the station did not flag ttyUSB3 as its third unit ended"
[ "$(grep -c "check the cable" "$work/fresh/bench.out")" -eq 2 ] ||
  show_fail "$work/fresh/bench.out" "the station flagged other ports, or not in its summary"
grep -q "^ttyUSB3  *[1-9][0-9]*\.[0-9]  *[0-9.]*  check the cable or adapter of ttyUSB3$" "$work/fresh/bench.out" ||
  show_fail "$work/fresh/bench.out" "the summary does not flag ttyUSB3 with its resends per unit"
grep -q "^station: 12 units, [0-9.]*/h (last 10: [0-9.]*/h), first-pass yield 100.0 %$" "$work/fresh/bench.out" ||
  show_fail "$work/fresh/bench.out" "no station figures"
grep -q "^station: 1 unit, " "$work/fresh/bench.out" || show_fail "$work/fresh/bench.out" "no live figures"
echo "report: $lines lines of three stations, the filters, the page and a fresh station: ok"
