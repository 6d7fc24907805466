#!/usr/bin/env bash
# Where the converted files go and what a run that goes wrong leaves: beside the input by default;
# in the data directory when the input's folder cannot be written (a user who is not root, run
# here as nobody when the test runs as root), saying so; in -o/--output-dir when given. An error
# is printed once. A refused input is recorded as "refused". An output or a record file that
# cannot be written refuses the run before the port is opened (status 2). A unit that fails in
# the block transfer names the block and the blocks that went.
# Usage: output_dir_and_records.sh TVUFLASH TVUFLASH_SIM
set -uo pipefail
tvuflash=$1 sim=$2
work=$(mktemp -d)
chmod 755 "$work"
export XDG_CONFIG_HOME="$work/config"
sim_pid=""
trap '[ -n "$sim_pid" ] && kill "$sim_pid" 2> /dev/null; check_records_and_remove "$work"' EXIT
. "$(dirname "$0")/lib/common.sh" || exit 1
mkdir -p "$work/in" "$work/data"
{ for ((a = 0; a < 12 * 128; a += 16)); do record 0 "$a" 00112233445566778899AABBCCDDEEFF; done
  record 1 0 ""; } > "$work/in/fw.h86"
printf ':10000000FFFF\r\n' > "$work/in/bad.h86"

# The default is unchanged: beside the input when its folder can be written.
"$tvuflash" convert "$work/in/fw.h86" --data-dir "$work/data" > "$work/beside.out" 2>&1 \
  || show_fail "$work/beside.out" "convert beside the input"
[ -s "$work/in/fw.TVU" ] && [ -s "$work/in/fw.BIN" ] || show_fail "$work/beside.out" "no files beside the input"
grep -q "Converted files go to" "$work/beside.out" && show_fail "$work/beside.out" "a line about another folder"
rm -f "$work/in/fw.TVU" "$work/in/fw.BIN"

# -o DIR: the files there (made when missing), none beside the input.
"$tvuflash" convert "$work/in/fw.h86" -o "$work/out/new" --data-dir "$work/data" > "$work/o.out" 2>&1 \
  || show_fail "$work/o.out" "convert -o"
[ -s "$work/out/new/fw.TVU" ] && [ -s "$work/out/new/fw.BIN" ] || show_fail "$work/o.out" "no files in the -o directory"
[ -e "$work/in/fw.TVU" ] && fail "-o: a block file beside the input too"
grep -q "^Block file: $work/out/new/fw.TVU$" "$work/o.out" || show_fail "$work/o.out" "-o: the block file is not named"

# An error once: a bad record's text appears once in all the command prints.
for cmd in convert upload; do
  extra=(); [ "$cmd" = upload ] && extra=(--simulate --sim-no-pacing)
  "$tvuflash" "$cmd" "$work/in/bad.h86" "${extra[@]}" --data-dir "$work/data" > "$work/once-$cmd.out" 2>&1
  n=$(grep -c "record cut short" "$work/once-$cmd.out")
  [ "$n" -eq 1 ] || show_fail "$work/once-$cmd.out" "$cmd of a bad HEX: the error printed $n times"
  grep -q "^error: .*record cut short" "$work/once-$cmd.out" || show_fail "$work/once-$cmd.out" "$cmd: no error line"
done

# A refused input with --record: one record line, "refused", with the reason (upload and station).
"$tvuflash" upload "$work/in/bad.h86" --simulate --sim-no-pacing --data-dir "$work/data" \
  --record "$work/up.jsonl" > "$work/refused.out" 2>&1; rc=$?
[ "$rc" -eq 2 ] || show_fail "$work/refused.out" "a refused upload: status $rc"
jq -se 'length == 1 and .[0].result == "refused" and (.[0].message | test("record cut short"))' "$work/up.jsonl" \
  > /dev/null || show_fail "$work/up.jsonl" "upload: no refused record"
"$tvuflash" station "$work/in/bad.h86" --simulate 1 --sim-no-pacing --tick-ms 5 --data-dir "$work/data" \
  --record "$work/st.jsonl" > "$work/st-refused.out" 2>&1; rc=$?
[ "$rc" -eq 2 ] || show_fail "$work/st-refused.out" "a refused station: status $rc"
jq -se 'length == 1 and .[0].result == "refused" and (.[0].message | test("record cut short"))' "$work/st.jsonl" \
  > /dev/null || show_fail "$work/st.jsonl" "station: no refused record"

# The exit status rule: an output that cannot be written and a record file that cannot be
# written are both found before the port is opened, status 2, result "refused".
mkdir -p "$work/in/fw.TVU"  # a directory where the block file would go
mkdir -p "$work/ro"; touch "$work/ro-file"
for case in "output|$work/in/fw.h86|--record $work/ok.jsonl|fw.TVU: the converted file cannot be written" \
            "record|$work/out/new/fw.TVU|--record $work/no/such/dir/r.jsonl|r.jsonl"; do
  IFS='|' read -r name input opts pattern <<< "$case"
  # shellcheck disable=SC2086
  "$tvuflash" upload "$input" --simulate --sim-no-pacing --data-dir "$work/data" $opts --json \
    > "$work/st-$name.json" 2> "$work/st-$name.err"; rc=$?
  [ "$rc" -eq 2 ] || show_fail "$work/st-$name.err" "an unwritable $name: upload status $rc, expected 2"
  grep -q "Opening Com Port" "$work/st-$name.err" && show_fail "$work/st-$name.err" "an unwritable $name: the port was opened"
  grep -q "^error: .*$pattern" "$work/st-$name.err" || show_fail "$work/st-$name.err" "an unwritable $name: no error"
done
"$tvuflash" convert "$work/in/fw.h86" --data-dir "$work/data" > "$work/conv-out.out" 2>&1; rc=$?
[ "$rc" -eq 2 ] || show_fail "$work/conv-out.out" "convert to an unwritable output: status $rc, expected 2"
rmdir "$work/in/fw.TVU"

# A unit that fails in the block transfer: the block and the blocks that went.
"$sim" --link "$work/unit" --no-pacing --fail-at-block 7 > "$work/sim.log" 2>&1 &
sim_pid=$!
for _ in $(seq 50); do [ -e "$work/unit" ] && break; sleep 0.1; done
"$tvuflash" upload "$work/out/new/fw.TVU" --port "$work/unit" --fast --data-dir "$work/data" \
  --record "$work/failed.jsonl" > "$work/failed.out" 2>&1; rc=$?
kill "$sim_pid" 2> /dev/null; wait "$sim_pid" 2> /dev/null; sim_pid=""
[ "$rc" -eq 1 ] || show_fail "$work/failed.out" "a failed unit: status $rc"
grep -q "^Result: upload-failed: Upload failed (failed at block 7 of 12, 6 sent)$" "$work/failed.out" \
  || show_fail "$work/failed.out" "the failed unit's line does not name the block"
jq -e '.message == "Upload failed (failed at block 7 of 12, 6 sent)"' "$work/failed.jsonl" > /dev/null \
  || show_fail "$work/failed.jsonl" "the failed unit's record does not name the block"

# A user who may not write in the input's folder (nobody, when run as root): the converted
# files go to that user's data directory, and a line says so; the folder stays as it was.
if [ "$(id -u)" -eq 0 ] && id nobody > /dev/null 2>&1; then
  mkdir -p "$work/home"; chown nobody "$work/home"
  chmod 755 "$work/in" "$work/out" "$work/out/new"
  runuser -u nobody -- env -u XDG_CONFIG_HOME HOME="$work/home" "$tvuflash" upload "$work/in/fw.h86" --simulate \
    --sim-no-pacing --fast > "$work/nobody.out" 2>&1 || show_fail "$work/nobody.out" "the upload as nobody"
  grep -q "^Converted files go to $work/home/.local/share/tvuflash/ ($work/in cannot be written)$" "$work/nobody.out" \
    || show_fail "$work/nobody.out" "as nobody: no line saying where the files went"
  [ -s "$work/home/.local/share/tvuflash/fw.TVU" ] || show_fail "$work/nobody.out" "as nobody: no block file in the data directory"
  [ "$(ls "$work/in")" = "$(printf 'bad.h86\nfw.h86')" ] || fail "as nobody: files were left in the input's folder"
fi
echo "PASS"
