#!/usr/bin/env bash
# The command line's conventions: short options (-p, -b, -q, -v, -V), usage lines that name the
# program rather than the path it was started from, options without a command said so, and -v
# tracing the capture log's lines live on standard error without writing Capture.txt.
# Usage: command_line_conventions.sh TVUFLASH TVUFLASH_SIM FIRMWARE.h86
set -uo pipefail
tvuflash=$1 sim=$2 firmware=$3
work=$(mktemp -d)
export XDG_CONFIG_HOME="$work/config"
trap 'rm -rf "$work"' EXIT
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

[ "$failures" -eq 0 ] || exit 1
echo "PASS"
