#!/usr/bin/env bash
# The command line's exit statuses: 0 for a completed upload, 1 when the run ended in a failure,
# 2 for usage or input errors; Ctrl-C stops cleanly with the files and the port closed, and during
# the transfer says where it stopped.
# Usage: exit_statuses.sh TVUFLASH TVUFLASH_SIM
set -uo pipefail
tvuflash=$1 sim=$2
work=$(mktemp -d)
# The file chooser remembers its directory in the settings directory: keep it out of the real one.
export XDG_CONFIG_HOME="$work/config"
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null; wait "$p" 2>/dev/null; done; check_records_and_remove "$work"; }
trap cleanup EXIT
. "$(dirname "$0")/lib/common.sh" || exit 1
expect_rc() {  # expect_rc WANT NAME COMMAND...
  local want=$1 name=$2; shift 2
  "$@" > "$work/$name.out" 2>&1; local rc=$?
  [ "$rc" -eq "$want" ] || { cat "$work/$name.out"; fail "$name: exit status $rc, expected $want"; }
}
{ for a in 0 16 32 48 64 80 96 112 128; do record 0 "$a" 00112233445566778899AABBCCDDEEFF; done
  record 1 0 ""; } > "$work/small.h86"

expect_rc 0 simulate "$tvuflash" upload "$work/small.h86" --simulate --sim-no-pacing --data-dir "$work"
grep -q "^Software Upload complete$" "$work/simulate.out" || fail "no completion line"

expect_rc 2 usage "$tvuflash" upload "$work/small.h86"
expect_rc 2 unknown "$tvuflash" uplaod "$work/small.h86"
grep -q "'uplaod' is no command" "$work/unknown.out" || { cat "$work/unknown.out"; fail "a mistyped command is not named"; }
expect_rc 2 missing "$tvuflash" upload "$work/nothere.h86" --simulate --data-dir "$work"
expect_rc 2 badbaud "$tvuflash" upload "$work/small.h86" --simulate --baud 19200 --data-dir "$work"
printf ':0400000012345678E9\r\n:00000001FF\r\n' > "$work/bad.h86"
expect_rc 2 badhex "$tvuflash" upload "$work/bad.h86" --simulate --data-dir "$work"
grep -q "line 1: record checksum is E9, expected E8" "$work/badhex.out" || fail "bad record not named"
[ ! -e "$work/bad.TVU" ] || fail "a half-converted block file was left"

# The port does not open: a device that is not there.
expect_rc 1 noport "$tvuflash" upload "$work/small.h86" --port "$work/no-such-device" --data-dir "$work"
grep -q "^Port did not open on $work/no-such-device at 38400 baud$" "$work/noport.out" || fail "no port failure report"
# ... followed by the device path given with --port and the reason.
grep -qxF "Device $work/no-such-device: no such device." "$work/noport.out" || { cat "$work/noport.out"; fail "device not named"; }

# The unit reports a failed upload.
"$sim" --link "$work/failing" --no-pacing --fail-at-block 2 > /dev/null 2>&1 & pids+=($!)
for _ in $(seq 100); do [ -e "$work/failing" ] && break; sleep 0.1; done
expect_rc 1 failed "$tvuflash" upload "$work/small.h86" --port "$work/failing" --data-dir "$work"
grep -q "^Software upload halted$" "$work/failed.out" || fail "no halted line"

# Ctrl-C during the handshake (no unit answers): status 130, the port and files closed.
"$sim" --link "$work/silent" --jumpers --silent-chip > /dev/null 2>&1 & pids+=($!)
for _ in $(seq 100); do [ -e "$work/silent" ] && break; sleep 0.1; done
"$tvuflash" upload "$work/small.h86" --port "$work/silent" --data-dir "$work" > "$work/int.out" 2>&1 &
up=$!
for _ in $(seq 100); do grep -q "POWER UP THE UNIT, NOW" "$work/int.out" && break; sleep 0.1; done
kill -INT "$up"; wait "$up"; rc=$?
[ "$rc" -eq 130 ] || { cat "$work/int.out"; fail "Ctrl-C: exit status $rc, expected 130"; }
# Nothing was erased yet: no word about the unit's firmware.
if grep -q "no working firmware" "$work/int.out"; then cat "$work/int.out"; fail "Ctrl-C in the handshake: firmware said lost"; fi

# Ctrl-C while the blocks go (the unit paced at the line rate): where it stopped, then 130.
{ for ((a = 0; a < 100 * 128; a += 16)); do record 0 "$a" 00112233445566778899AABBCCDDEEFF; done
  record 1 0 ""; } > "$work/big.h86"
"$sim" --link "$work/paced" > /dev/null 2>&1 & pids+=($!)
for _ in $(seq 100); do [ -e "$work/paced" ] && break; sleep 0.1; done
"$tvuflash" upload "$work/big.h86" --port "$work/paced" --data-dir "$work" > "$work/stop.out" 2>&1 &
up=$!
for _ in $(seq 200); do grep -q "Sending FlashCode" "$work/stop.out" && break; sleep 0.05; done
sleep 0.3
kill -INT "$up"; wait "$up"; rc=$?
[ "$rc" -eq 130 ] || { cat "$work/stop.out"; fail "Ctrl-C in the transfer: exit status $rc, expected 130"; }
grep -Eq "^stopped at block [0-9]+ of 100; the unit has no working firmware; run the upload again$" "$work/stop.out" \
  || { cat "$work/stop.out"; fail "Ctrl-C in the transfer: no word of where it stopped"; }
# Ctrl-C while the factory command waits for Enter after the jumper instructions: status 130.
mkfifo "$work/stdin"
sleep 60 > "$work/stdin" & pids+=($!)
"$tvuflash" factory --simulate --data-dir "$work" < "$work/stdin" > "$work/wait.out" 2>&1 &
fa=$!
for _ in $(seq 100); do grep -q "Press Enter to proceed" "$work/wait.out" && break; sleep 0.1; done
kill -INT "$fa"; wait "$fa"; rc=$?
[ "$rc" -eq 130 ] || { cat "$work/wait.out"; fail "Ctrl-C at the prompt: exit status $rc, expected 130"; }
# Standard input that ends before an Enter is no Ctrl-C: nobody is there to proceed (2), and it says so.
expect_rc 2 noenter "$tvuflash" factory --simulate --data-dir "$work" < /dev/null
grep -q "give --yes" "$work/noenter.out" || { cat "$work/noenter.out"; fail "no word on standard input ending"; }
echo "PASS"
