#!/usr/bin/env bash
# The command line's conventions: short options (-p, -b, -q, -v, -V), usage lines that name the
# program rather than the path it was started from, options without a command said so, and -v
# tracing the capture log's lines live on standard error without writing Capture.txt (on the
# station each line after its port); a missing --port with one serial device suggests --port auto;
# the commands' own errors name the program.
# Usage: command_line_conventions.sh TVUFLASH TVUFLASH_SIM FIRMWARE.h86
set -uo pipefail
tvuflash=$1 sim=$2 firmware=$3
work=$(mktemp -d)
export XDG_CONFIG_HOME="$work/config"
trap 'check_records_and_remove "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

[[ "$("$tvuflash" -V)" == "tvuflash "* ]] || fail "tvuflash -V"
[[ "$("$sim" -V)" == "tvuflash-sim "* ]] || fail "tvuflash-sim -V"
grep -q '^Usage: tvuflash station ' <<< "$("$tvuflash" station --help)" || fail "station usage: $("$tvuflash" station --help | grep Usage)"
grep -q '^Usage: tvuflash-sim ' <<< "$("$sim" --help)" || fail "tvuflash-sim usage"
for sub in upload check factory station; do
  help=$("$tvuflash" $sub --help)
  grep -q -- '-p,--port' <<< "$help" || fail "$sub has no -p"
done
grep -q -- '-b,--baud' <<< "$("$tvuflash" upload --help)" || fail "upload has no -b"
grep -q -- '-q,--quiet' <<< "$("$tvuflash" upload --help)" || fail "upload has no -q"

err=$("$tvuflash" -v 2>&1 >/dev/null); rc=$?
[ "$rc" -eq 2 ] || fail "tvuflash -v: status $rc"
grep -q 'no command given' <<< "$err" || fail "tvuflash -v says: $err"
err=$("$tvuflash" 2>&1 >/dev/null); rc=$?
[ "$rc" -eq 2 ] && grep -q 'no command given' <<< "$err" || fail "tvuflash alone: status $rc, $err"

# -v with short options: the dialogue's lines on standard error, the result on standard output.
{ head -n 201 "$firmware"; printf ':00000001FF\r\n'; } > "$work/fw.h86"
"$tvuflash" upload "$work/fw.h86" --simulate --sim-no-pacing -v -q -b 57600 --data-dir "$work/data" \
  > "$work/out" 2> "$work/err"
rc=$?
[ "$rc" -eq 0 ] || { cat "$work/out" "$work/err"; fail "upload -v: status $rc"; }
grep -q '^Result: success' "$work/out" || fail "no result line on standard output"
grep -aqE '^[0-9:]+ ?[AP]?M?\[out\]U$' "$work/err" || fail "no traced [out]U line: $(head -5 "$work/err")"
grep -aq '\[in\]READY\[cr\]' "$work/err" || fail "no traced READY"
grep -aq '\[pn\]' "$work/err" || fail "no traced states"
[ ! -e "$work/data/Capture.txt" ] || fail "-v wrote Capture.txt"

# Every command's own errors name the program and the command, never the path it was started from.
for sub in upload check factory convert station info ports report; do
  err=$("$tvuflash" $sub --no-such-option 2>&1 >/dev/null); rc=$?
  [ "$rc" -eq 2 ] || fail "$sub --no-such-option: status $rc"
  grep -qx "error: tvuflash $sub: .*" <<< "$(head -1 <<< "$err")" || fail "$sub: the error does not name the command: $err"
  grep -qxF "Run 'tvuflash $sub --help' for more information." <<< "$err" || fail "$sub: no help line: $err"
  grep -qF "$tvuflash" <<< "$err" && fail "$sub: the error names the path: $err"
done
err=$("$sim" --no-such-option 2>&1 >/dev/null)
grep -q "^error: tvuflash-sim: " <<< "$err" && ! grep -qF "$sim" <<< "$err" || fail "tvuflash-sim's error: $err"
grep -q "run tvuflash --help" <<< "$("$tvuflash" nosuchcommand 2>&1)" || fail "a mistyped command"

# No --port on a system with exactly one serial device: it is named, --port auto suggested and
# nothing opened; with none or several the usage stays as it was. (The devices as `tvuflash
# ports` and the port reports list them: the kernel's tty devices that belong to hardware, but
# for one the system's console is on, which is never taken or counted.)
devices=() consoles=" $(cat /sys/class/tty/console/active 2>/dev/null) "
for d in /sys/class/tty/*; do
  [ "$(cat "$d/console" 2>/dev/null)" = Y ] && continue
  [[ "$consoles" == *" ${d##*/} "* ]] && continue
  [ -e "$d/device" ] && [ -e "/dev/${d##*/}" ] && devices+=("/dev/${d##*/}")
done
for sub in upload check factory station; do
  args=("$work/fw.h86"); [ "$sub" = factory ] && args=(--yes)
  err=$("$tvuflash" $sub "${args[@]}" --data-dir "$work/data" 2>&1 >/dev/null < /dev/null); rc=$?
  [ "$rc" -eq 2 ] || fail "$sub without --port: status $rc ($err)"
  if [ "${#devices[@]}" -eq 1 ]; then
    grep -qxF "error: no --port given; the one serial device on this system is ${devices[0]}: give --port auto (or --port ${devices[0]}) to use it" <<< "$err" \
      || fail "$sub without --port and one device: $err"
  else
    grep -q "give .*--port PORT" <<< "$err" || fail "$sub without --port: $err"
  fi
done
# --port auto opens a device only when it is the only one: never here with one, it might be a
# console; with none or several it stops before any port is touched.
if [ "${#devices[@]}" -ne 1 ]; then
  err=$("$tvuflash" upload "$work/fw.h86" --port auto --data-dir "$work/data" 2>&1 >/dev/null); rc=$?
  [ "$rc" -eq 2 ] && grep -q "^error: --port auto: this system has" <<< "$err" || fail "--port auto: status $rc, $err"
fi

# -v on the station: each port's capture log lines on standard error after the port's label.
"$tvuflash" station "$work/fw.h86" --simulate 2 --sim-no-pacing --tick-ms 5 -v --data-dir "$work/st" \
  > "$work/st.out" 2> "$work/st.err"
rc=$?
[ "$rc" -eq 0 ] || { cat "$work/st.out" "$work/st.err"; fail "station -v: status $rc"; }
for port in sim1 sim2; do
  grep -aqE "^$port: [0-9:]+ ?[AP]?M?\[out\]U$" "$work/st.err" || fail "station -v: no traced [out]U of $port"
  grep -aq "^$port: .*\[in\]READY\[cr\]" "$work/st.err" || fail "station -v: no traced READY of $port"
done
grep -avqE "^sim[12]: " "$work/st.err" && fail "station -v: a line without its port: $(grep -avE '^sim[12]: ' "$work/st.err" | head -3)"
[ ! -e "$work/st/sim1/Capture.txt" ] || fail "station -v wrote Capture.txt"

[ "$failures" -eq 0 ] || exit 1
echo "PASS"
