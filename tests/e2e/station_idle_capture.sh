#!/usr/bin/env bash
# A station port with no unit on its line and --capture: the first handshake pass is in the
# capture log line by line, each later pass only as the count of passes, so the log of an idle
# port does not grow by hundreds of bytes a second.
# Usage: station_idle_capture.sh TVUFLASH
set -uo pipefail
tvuflash=$1
work=$(mktemp -d)
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/xdg-data"
unset TVUFLASH_DATA_DIR
mkdir -p "$HOME"
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null; wait "$p" 2>/dev/null; done; check_records_and_remove "$work"; }
trap cleanup EXIT
. "$(dirname "$0")/lib/common.sh" || exit 1
command -v socat > /dev/null || fail "socat is needed (scripts/install-deps.sh)"
# A line with nothing at its other end.
socat pty,raw,echo=0,link="$work/line" pty,raw,echo=0,link="$work/far" 2> /dev/null & pids+=($!)
for _ in $(seq 100); do [ -e "$work/line" ] && break; sleep 0.1; done
printf ':0400000001020304F2\r\n:00000001FF\r\n' > "$work/fw.h86"
# --tick-ms 2: a handshake pass of 250 ticks takes half a second.
(cd "$work" && timeout -s INT 5 "$tvuflash" station fw.h86 --port "$work/line" --capture --count 0 --tick-ms 2 \
   --data-dir "$work/data") > "$work/out.txt" 2>&1
log="$work/data/line/Capture.txt"
[ -s "$log" ] || { cat "$work/out.txt"; fail "no capture log"; }
passes=$(grep -c "\[wait\]no unit answered" "$log")
[ "$passes" -ge 4 ] || { cat "$work/out.txt"; fail "only $passes waiting passes logged"; }
first=$(grep -n "\[wait\]" "$log" | head -1 | cut -d: -f1)
[ "$(head -n "$first" "$log" | grep -c "\[out\]U")" -ge 100 ] || fail "the first pass is not logged line by line"
after=$(tail -n +"$((first + 1))" "$log" | grep -vc "\[wait\]")
[ "$after" -eq 0 ] || { tail -n +"$first" "$log" | head -20; fail "$after lines of the repeated passes were logged"; }
grep -q "handshake passes so far: $passes (the repeats are not logged)" "$log" || fail "the last count is not the number of passes"
echo "PASS ($passes passes, $(wc -c < "$log") bytes)"
