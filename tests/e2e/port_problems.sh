#!/usr/bin/env bash
# Port problems through the command line, on pseudo-terminals of the virtual unit: a second
# tvuflash reaching the line of a running upload through a symbolic link is refused and told who
# holds the device; a user outside the device's group is told the group command and the new
# login. The first line of the report stays the window's own. The station says the same in one
# line per unit.
# Usage: port_problems.sh TVUFLASH TVUFLASH_SIM
set -uo pipefail
tvuflash=$1 sim=$2
work=$(mktemp -d)
chmod 755 "$work"
export XDG_CONFIG_HOME="$work/config"
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null; wait "$p" 2>/dev/null; done; check_records_and_remove "$work"; }
trap cleanup EXIT
. "$(dirname "$0")/lib/common.sh" || exit 1
has_line() {  # has_line FILE LINE
  grep -qxF -- "$2" "$1" || { cat "$1"; fail "no line: $2"; }
}
printf ':10000000000102030405060708090A0B0C0D0E0F78\r\n:00000001FF\r\n' > "$work/small.h86"
chmod 644 "$work/small.h86"

# A unit that never answers keeps the first upload in its handshake, holding the line.
"$sim" --link "$work/unit" --jumpers --silent-chip > "$work/sim.out" 2>/dev/null & pids+=($!)
for _ in $(seq 100); do [ -e "$work/unit" ] && break; sleep 0.1; done
device=$(readlink -f "$work/unit")
"$tvuflash" upload "$work/small.h86" --port "$device" --data-dir "$work" > "$work/first.out" 2>&1 &
first=$!
pids+=("$first")
for _ in $(seq 100); do grep -q "POWER UP THE UNIT, NOW" "$work/first.out" && break; sleep 0.1; done
grep -q "POWER UP THE UNIT, NOW" "$work/first.out" || { cat "$work/first.out"; fail "the first upload did not start"; }

"$tvuflash" upload "$work/small.h86" --port "$work/unit" --data-dir "$work" > "$work/second.out" 2>&1
rc=$?
[ "$rc" -eq 1 ] || { cat "$work/second.out"; fail "second upload through the link: exit status $rc, expected 1"; }
has_line "$work/second.out" "Port did not open on $work/unit at 38400 baud"
grep -qE "^Device $work/unit: busy: another program has it open \(process .*\b$first tvuflash\b.*\)\.$" "$work/second.out" \
  || { cat "$work/second.out"; fail "the holder of the device is not named"; }
# The station says the same in its unit's result line, its summary and the record's message.
"$tvuflash" station "$work/small.h86" --port "$work/unit" --data-dir "$work/st" --record "$work/st.jsonl" \
  > "$work/station.out" 2>&1
rc=$?
[ "$rc" -eq 1 ] || { cat "$work/station.out"; fail "station through the link: exit status $rc, expected 1"; }
busy="Port did not open on $work/unit at 38400 baud. Device $work/unit: busy: another program has it open (process "
grep -qF "unit unit 1: Result: port-not-open: $busy" "$work/station.out" || { cat "$work/station.out"; fail "station: no reason in the result"; }
grep -qF "unit: $busy" "$work/station.out" || { cat "$work/station.out"; fail "station: no reason under the summary"; }
grep -qE "\b$first tvuflash\b.*Close that program, or choose another port\.$" "$work/station.out" \
  || { cat "$work/station.out"; fail "station: the holder is not named"; }
jq -e --arg busy "$busy" '.message | startswith($busy)' "$work/st.jsonl" > /dev/null \
  || { cat "$work/st.jsonl"; fail "station: the record's message does not say why"; }
kill -INT "$first"; wait "$first"

# Permission: only the administrator can make a user for whom the device is closed.
if [ "$(id -u)" -ne 0 ] || ! command -v setpriv > /dev/null || ! getent group dialout > /dev/null \
   || ! getent passwd nobody > /dev/null; then
  echo "SKIP: the permission case needs root, setpriv, the user nobody and the group dialout"
  echo "PASS"
  exit 0
fi
chgrp dialout "$device" && chmod 0660 "$device" || fail "cannot give the pseudo-terminal to dialout"
mkdir -m 777 "$work/nobody"
setpriv --reuid=nobody --regid=nogroup --clear-groups \
  "$tvuflash" upload "$work/small.h86" --port "$work/unit" --data-dir "$work/nobody" > "$work/denied.out" 2>&1
rc=$?
[ "$rc" -eq 1 ] || { cat "$work/denied.out"; fail "upload as nobody: exit status $rc, expected 1"; }
has_line "$work/denied.out" "Port did not open on $work/unit at 38400 baud"
has_line "$work/denied.out" "Device $work/unit: permission denied (owner root, group dialout, mode 0660)."
has_line "$work/denied.out" "Members of the group dialout may use it; to become one: sudo usermod -aG dialout \$USER"
has_line "$work/denied.out" "The new group counts from the next login: log out and in again."
# The station converts its input beside it: a copy in a folder of nobody's.
mkdir -m 755 "$work/nobody-station" && cp "$work/small.h86" "$work/nobody-station/" && chown -R nobody "$work/nobody-station"
setpriv --reuid=nobody --regid=nogroup --clear-groups \
  "$tvuflash" station "$work/nobody-station/small.h86" --port "$work/unit" --data-dir "$work/nobody-station" > "$work/denied-st.out" 2>&1
rc=$?
[ "$rc" -eq 1 ] || { cat "$work/denied-st.out"; fail "station as nobody: exit status $rc, expected 1"; }
grep -qF "unit unit 1: Result: port-not-open: Port did not open on $work/unit at 38400 baud. Device $work/unit: permission denied (owner root, group dialout, mode 0660). Members of the group dialout may use it; to become one: sudo usermod -aG dialout \$USER; The new group counts" \
  "$work/denied-st.out" || { cat "$work/denied-st.out"; fail "station as nobody: no reason or group command"; }
echo "PASS"
