#!/usr/bin/env bash
# The virtual unit behind a modelled FTDI adapter with a 16 ms latency timer: the upload's
# low-latency request is taken (nothing to say), or refused, when the run says once what the
# timer costs and how to set it; at 57600 baud without --fast the hold hides in the tick.
# Usage: adapter_latency_over_pty.sh TVUFLASH
set -euo pipefail
tvuflash=$1
work=$(mktemp -d)
export XDG_CONFIG_HOME="$work/config"
trap 'rm -rf "$work"' EXIT
. "$(dirname "$0")/lib/common.sh" || exit 1

for ((i = 0; i < 12; i++)); do record 0 $((i * 16)) 00112233445566778899AABBCCDDEEFF; done > "$work/in.h86"
record 1 0 "" >> "$work/in.h86"

upload() {  # upload NAME ARGS...: the run must succeed
  local name=$1; shift
  "$tvuflash" upload "$work/in.h86" --simulate --sim-adapter-latency-ms 16 "$@" --data-dir "$work" \
    -o "$work" > "$work/$name.txt" 2>&1 || show_fail "$work/$name.txt" "$name: exit status $?"
  grep -q "^Result: success" "$work/$name.txt" || show_fail "$work/$name.txt" "$name: no success"
}

upload taken --baud 38400
grep -q "latency timer" "$work/taken.txt" && show_fail "$work/taken.txt" "a note although the request was taken"

upload refused --baud 38400 --sim-adapter-refuses-low-latency
[ "$(grep -c "latency timer stays at 16 ms" "$work/refused.txt")" = 1 ] ||
  show_fail "$work/refused.txt" "not one note of the timer"
grep -q "about 100 ms instead of 50 at 38400 baud.*(--sim-adapter-latency-ms 1) or use --fast$" "$work/refused.txt" ||
  show_fail "$work/refused.txt" "the note does not give the cost and the setting"

upload hidden --baud 57600 --sim-adapter-refuses-low-latency
grep -q "latency timer" "$work/hidden.txt" && show_fail "$work/hidden.txt" "a note although the hold costs nothing"

upload fast --baud 57600 --fast --sim-adapter-refuses-low-latency
grep -q "about 41 ms instead of 26 at 57600 baud" "$work/fast.txt" || show_fail "$work/fast.txt" "no note of --fast's cost"
echo "adapter latency notes: ok"
