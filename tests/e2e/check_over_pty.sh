#!/usr/bin/env bash
# End to end over a real pseudo-terminal: tvuflash check against tvuflash-sim. After an upload the
# unit runs its application: the same file matches (0), another file does not (1), and the unit's
# flash is unchanged by the checks; a unit whose application does not answer is a failure (1).
# --json and --record give the check's record (kind "check"). check --simulate asks a virtual unit
# of its own that an upload of the file left running its application: the checksums match.
# Usage: check_over_pty.sh TVUFLASH TVUFLASH_SIM FIRMWARE.h86
set -euo pipefail
tvuflash=$1 sim=$2 firmware=$3
work=$(mktemp -d)
export XDG_CONFIG_HOME="$work/config"
sim_pid=""
cleanup() {
  if [ -n "$sim_pid" ]; then kill "$sim_pid" 2>/dev/null || true; wait "$sim_pid" 2>/dev/null || true; fi
  check_records_and_remove "$work"
}
trap cleanup EXIT
. "$(dirname "$0")/lib/common.sh" || exit 1
start_sim() {
  rm -f "$work/unit"
  "$sim" --link "$work/unit" --dump-flash "$work/flash.bin" "$@" > "$work/sim.out" 2> "$work/sim.err" &
  sim_pid=$!
  for _ in $(seq 100); do [ -e "$work/unit" ] && break; sleep 0.1; done
  [ -e "$work/unit" ] || fail "tvuflash-sim made no device link"
}
stop_sim() { kill -INT "$sim_pid"; wait "$sim_pid" || true; sim_pid=""; }

# The first 100 and the first 50 blocks of the firmware: two different files.
{ head -n 801 "$firmware"; printf ':00000001FF\r\n'; } > "$work/fw.h86"
{ head -n 401 "$firmware"; printf ':00000001FF\r\n'; } > "$work/other.h86"

start_sim --no-pacing
"$tvuflash" upload "$work/fw.h86" --port "$work/unit" --data-dir "$work" --quiet > "$work/upload.out" 2>&1 ||
  { cat "$work/upload.out"; fail "the upload before the checks"; }
sleep 2  # the unit restarts into its application

set +e
"$tvuflash" check "$work/fw.h86" --port "$work/unit" --data-dir "$work" --capture > "$work/same.out" 2>&1
rc=$?
set -e
cat "$work/same.out"
[ "$rc" -eq 0 ] || fail "check of the uploaded file: exit status $rc"
grep -q '^Unit software version: 1.01$' "$work/same.out" || fail "no unit version"
grep -q '^Result: success, verified: Checksums match' "$work/same.out" || fail "no match"
# Nothing is uploaded: nothing is said of an upload's size or time.
! grep -q "^Upload will be" "$work/same.out" || fail "check speaks of an upload: $(grep '^Upload will be' "$work/same.out")"
# Nothing but the two questions went to the unit.
sent=$(grep -a '\[out\]' "$work/Capture.txt" | tr -d '\r' | sed 's/.*\[out\]//' | sort -u)
[ "$sent" = "<0000/FCS?[cr]"$'\n'"<0000/SWR?[cr]" ] || fail "the check sent more than SWR? and FCS?: $sent"

set +e
"$tvuflash" check "$work/other.h86" --port "$work/unit" --data-dir "$work" --json --record "$work/r.jsonl" \
  > "$work/other.json" 2> "$work/other.err"
rc=$?
set -e
[ "$rc" -eq 1 ] || { cat "$work/other.err"; fail "check of another file: exit status $rc, expected 1"; }
python3 - "$work/other.json" "$work/r.jsonl" <<'PY' || fail "the check's JSON"
import json, sys
out = json.load(open(sys.argv[1]))
rec = [json.loads(l) for l in open(sys.argv[2])]
assert len(rec) == 1 and rec[0] == out, (rec, out)
assert out["kind"] == "check" and out["result"] == "checksums-different" and out["verified"] is False, out
assert out["unit_version"] == "1.01" and out["unit_checksum"] != out["file_checksum"], out
assert out["baud"] == 9600 and out["blocks"] == 50, out
PY
stop_sim
cmp "$work/flash.bin" "$work/fw.BIN" || fail "the unit's flash changed"
grep -q "100 blocks accepted" "$work/sim.err" || fail "the unit took blocks from the checks: $(tail -1 "$work/sim.err")"

# A unit that runs no application (the boot block after power-up ignores the questions).
start_sim --no-pacing
set +e
"$tvuflash" check "$work/fw.h86" --port "$work/unit" --data-dir "$work" > "$work/none.out" 2>&1
rc=$?
set -e
cat "$work/none.out"
[ "$rc" -eq 1 ] || fail "check without an answer: exit status $rc, expected 1"
grep -q '^Result: timeout: No answer from the unit' "$work/none.out" || fail "no time-out result"
# The application is asked three times; the wait is told once.
[ "$(grep -c '^  waiting for SWR=' "$work/none.out")" -eq 1 ] || fail "the wait is not told once"
stop_sim

# --simulate: the virtual unit holds the file's firmware and answers as the unit above did.
set +e
"$tvuflash" check "$work/fw.h86" --simulate --data-dir "$work" --record "$work/sim.jsonl" > "$work/sim-check.out" 2>&1
rc=$?
set -e
cat "$work/sim-check.out"
[ "$rc" -eq 0 ] || fail "check --simulate: exit status $rc, expected 0"
grep -q '^Virtual unit sim1 flashed earlier with this file (100 blocks), its application running$' "$work/sim-check.out" ||
  fail "check --simulate does not say what the virtual unit holds"
grep -q '^Result: success, verified: Checksums match' "$work/sim-check.out" || fail "check --simulate: no match"
python3 - "$work/sim.jsonl" <<'PY' || fail "the --simulate check's record"
import json, sys
rec = [json.loads(l) for l in open(sys.argv[1])]
assert len(rec) == 1 and rec[0]["kind"] == "check" and rec[0]["port"] == "sim1", rec
assert rec[0]["unit_checksum"] == rec[0]["file_checksum"], rec
PY
for args in "" "--simulate --port $work/unit"; do
  set +e
  # shellcheck disable=SC2086
  err=$("$tvuflash" check "$work/fw.h86" $args --data-dir "$work" 2>&1 > /dev/null)
  rc=$?
  set -e
  # (Without either, a system with one serial device names it instead.)
  [ "$rc" -eq 2 ] && grep -q "give either --port PORT or --simulate\|^error: no --port given" <<< "$err" ||
    fail "check ${args:-without --port}: status $rc, $err"
done
echo "PASS"
