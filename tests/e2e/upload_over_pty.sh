#!/usr/bin/env bash
# End to end over a real pseudo-terminal: tvuflash upload against tvuflash-sim, a file of more
# than 2000 blocks so the unit's checksum is queried, with the capture log on.
# Usage: upload_over_pty.sh TVUFLASH TVUFLASH_SIM FIRMWARE.h86
set -euo pipefail
tvuflash=$1 sim=$2 firmware=$3
work=$(mktemp -d)
# The file chooser remembers its directory in the settings directory: keep it out of the real one.
export XDG_CONFIG_HOME="$work/config"
sim_pid=""
cleanup() {
  if [ -n "$sim_pid" ]; then kill "$sim_pid" 2>/dev/null || true; wait "$sim_pid" 2>/dev/null || true; fi
  check_records_and_remove "$work"
}
trap cleanup EXIT
. "$(dirname "$0")/lib/common.sh" || exit 1

cp "$firmware" "$work/fw.h86"
"$sim" --link "$work/unit" --dump-flash "$work/flash.bin" > "$work/sim.out" 2> "$work/sim.err" &
sim_pid=$!
for _ in $(seq 100); do [ -e "$work/unit" ] && break; sleep 0.1; done
[ -e "$work/unit" ] || fail "tvuflash-sim made no device link"

set +e
"$tvuflash" upload "$work/fw.h86" --port "$work/unit" --capture --data-dir "$work" > "$work/out.txt" 2>&1
rc=$?
set -e
cat "$work/out.txt"
[ "$rc" -eq 0 ] || fail "exit status $rc"
grep -q "^Checksums match, Upload successful$" "$work/out.txt" || fail "no success line"
grep -q "^Port is open on $work/unit at 38400 baud$" "$work/out.txt" || fail "no port report"

[ -f "$work/Capture.txt" ] || fail "no capture log"
# Record lines end in CR LF; the checks below read them without the CR.
log="$work/capture.lf"
tr -d '\r' < "$work/Capture.txt" > "$log"
head -1 "$log" | grep -q '^\[start\]' || fail "capture log does not start with [start]"
# The state sequence of a main upload, each state once per stay.
states=$(grep -a -o '\[pn\][0-9]*' "$log" | sed 's/\[pn\]//' | uniq | tr '\n' ' ')
for s in 5 6 10 104 112 123 124 42 44 45 54 55 56 57 58 66 67 73 74 75 76 77 78 79 80 81 82; do
  echo " $states " | grep -q " $s " || fail "state $s missing from the capture log: $states"
done
blocks=$(grep -a -c '\[info  \]  addr ' "$log")
lo=$(grep -a -c '\[B0-128\]' "$log")
hi=$(grep -a -c '\[B128+ \]' "$log")
[ "$blocks" -eq 2112 ] && [ "$lo" -eq 2112 ] && [ "$hi" -eq 2112 ] || fail "block lines: $blocks/$lo/$hi, expected 2112 each"
grep -a -q '\[out\]U$' "$log" || fail "no [out]U line"
grep -a -q '\[out\]GO\[cr\]$' "$log" || fail "no [out]GO line"
grep -a -q '\[out\]UPLOAD DONE\[cr\]$' "$log" || fail "no UPLOAD DONE line"
grep -a -q '\[out\]<0000/FCS?\[cr\]$' "$log" || fail "no FCS? line"
grep -a -q '\[in\].*THANK YOU\[cr\]' "$log" || fail "no THANK YOU line"
grep -a -q '\[in\].*FCS=Boot:.* Main:[0-9A-F]\{4\}\[cr\]\[lf\]' "$log" || fail "no FCS reply"

# The unit's flash equals the image the program built.
kill -INT "$sim_pid"; wait "$sim_pid" || true; sim_pid=""
cmp "$work/flash.bin" "$work/fw.BIN" || fail "the unit's flash differs from the image"
echo "PASS"
