#!/usr/bin/env bash
# One port, one name: a virtual unit is "sim1" in the upload's text and its record as in the
# station's live lines and records (sim1, sim2) and its report of a lost line, the device in
# `device` and `port_path`; a port reached through a link (as /dev/serial/by-id names are) opens
# and is recorded under the link.
# Usage: port_names.sh TVUFLASH TVUFLASH_SIM
set -uo pipefail
tvuflash=$1 sim=$2
work=$(mktemp -d)
export XDG_CONFIG_HOME="$work/config"
sim_pid=""
trap '[ -n "$sim_pid" ] && kill "$sim_pid" 2> /dev/null; check_records_and_remove "$work"' EXIT
. "$(dirname "$0")/lib/common.sh" || exit 1
{ for ((a = 0; a < 5 * 128; a += 16)); do record 0 "$a" 00112233445566778899AABBCCDDEEFF; done
  record 1 0 ""; } > "$work/fw.h86"

"$tvuflash" upload "$work/fw.h86" --simulate --sim-no-pacing --fast --data-dir "$work" --record "$work/up.jsonl" \
  > "$work/up.out" 2>&1 || show_fail "$work/up.out" "upload --simulate failed"
grep -q "^Virtual unit sim1 on /dev/" "$work/up.out" || show_fail "$work/up.out" "the upload's text does not name sim1"
jq -e '.port == "sim1" and (.device | startswith("/dev/")) and .port_path == .device and .usb_serial == null' \
  "$work/up.jsonl" > /dev/null || show_fail "$work/up.jsonl" "the upload's record does not name sim1 with its device"

"$tvuflash" station "$work/fw.h86" --simulate 2 --sim-no-pacing --fast --tick-ms 5 --data-dir "$work/st" \
  --record "$work/st.jsonl" > "$work/st.out" 2>&1 || show_fail "$work/st.out" "station --simulate 2 failed"
for n in 1 2; do
  grep -q "^Virtual unit sim$n on /dev/" "$work/st.out" || show_fail "$work/st.out" "the station's text does not name sim$n"
  grep -q "^sim$n unit 1: Result: success" "$work/st.out" || show_fail "$work/st.out" "no live line of sim$n"
done
[ "$(jq -r '.port' "$work/st.jsonl" | sort | tr '\n' ' ')" = "sim1 sim2 " ] || show_fail "$work/st.jsonl" "station records"
jq -s -e 'length == 2 and all(.port_path == .device and (.device | startswith("/dev/")))' "$work/st.jsonl" \
  > /dev/null || show_fail "$work/st.jsonl" "a station record's port_path is not its device"

# A virtual unit's line that drops: the loss is told of on sim1, not on the COM number its driver has.
"$tvuflash" station "$work/fw.h86" --simulate 1 --sim-no-pacing --tick-ms 5 --sim-relink-after-block 3 \
  --reconnect-within 0 --data-dir "$work/lost" --record "$work/lost.jsonl" > "$work/lost.out" 2>&1
grep -q "^sim1 unit 1: Result: port-lost: Port lost on sim1 at block 3 of 5" "$work/lost.out" \
  || show_fail "$work/lost.out" "the station's result line does not name sim1 as the port lost"
jq -e '.port == "sim1" and (.message | startswith("Port lost on sim1 at block 3 of 5"))' "$work/lost.jsonl" \
  > /dev/null || show_fail "$work/lost.jsonl" "the station's record does not name sim1 as the port lost"

# The same for a single upload.
"$tvuflash" upload "$work/fw.h86" --simulate --sim-no-pacing --sim-relink-after-block 3 --reconnect-within 0 \
  --data-dir "$work/lost1" --record "$work/lost1.jsonl" > "$work/lost1.out" 2>&1
grep -q "^Port lost on sim1 at block 3 of 5" "$work/lost1.out" \
  || show_fail "$work/lost1.out" "the upload does not name sim1 as the port lost"

# A port given by a link to the device, as udev's by-id and by-path names are.
"$sim" --link "$work/by-id-unit" --no-pacing > "$work/sim.out" 2>&1 &
sim_pid=$!
for _ in $(seq 100); do [ -e "$work/by-id-unit" ] && break; sleep 0.05; done
[ -e "$work/by-id-unit" ] || show_fail "$work/sim.out" "tvuflash-sim made no link"
"$tvuflash" upload "$work/fw.h86" --port "$work/by-id-unit" --fast --data-dir "$work" --record "$work/link.jsonl" \
  > "$work/link.out" 2>&1 || show_fail "$work/link.out" "upload through the link failed"
jq -e --arg l "$work/by-id-unit" '.port == "by-id-unit" and .port_path == $l and .result == "success"' \
  "$work/link.jsonl" > /dev/null || show_fail "$work/link.jsonl" "the link's record"
echo "port names: ok"
