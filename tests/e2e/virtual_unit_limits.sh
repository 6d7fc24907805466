#!/usr/bin/env bash
# Virtual units are bounded and a port that cannot be made is refused before any unit starts:
# --simulate above 64, a station that would need more open files than `ulimit -n` leaves, an
# upload whose pseudo-terminal cannot be made. Each is status 2 with the reason, never an abort,
# and no unit is started.
# Usage: virtual_unit_limits.sh TVUFLASH
set -uo pipefail
tvuflash=$1
work=$(mktemp -d)
export XDG_CONFIG_HOME="$work/config"
trap 'check_records_and_remove "$work"' EXIT
. "$(dirname "$0")/lib/common.sh" || exit 1
{ for ((a = 0; a < 20 * 128; a += 16)); do record 0 "$a" 00112233445566778899AABBCCDDEEFF; done
  record 1 0 ""; } > "$work/fw.h86"
"$tvuflash" convert "$work/fw.h86" --data-dir "$work" > /dev/null 2>&1 || fail "the input could not be converted"

# refused NAME LIMIT PATTERN COMMAND...: under `ulimit -n LIMIT` (0: none set) the command ends
# with status 2 and says PATTERN, no unit started and nothing recorded.
refused() {
  local name=$1 limit=$2 pattern=$3; shift 3
  rm -f "$work/$name.jsonl"
  ( [ "$limit" -gt 0 ] && ulimit -n "$limit"; exec "$@" --data-dir "$work/data" --record "$work/$name.jsonl" ) \
    > "$work/$name.out" 2>&1
  local rc=$?
  [ "$rc" -eq 2 ] || show_fail "$work/$name.out" "$name: exit status $rc, expected 2"
  grep -Eq "$pattern" "$work/$name.out" || show_fail "$work/$name.out" "$name: no line like: $pattern"
  grep -q "Result: \|Virtual unit " "$work/$name.out" && show_fail "$work/$name.out" "$name: a unit was started"
  [ -s "$work/$name.jsonl" ] && show_fail "$work/$name.jsonl" "$name: something was recorded"
  return 0
}
refused many 0 "^error: --simulate must be 1 to 64 virtual units$" \
  "$tvuflash" station "$work/fw.TVU" --simulate 65 --sim-no-pacing
refused thirty 64 "^error: the station needs about [0-9]+ more open files and the limit leaves [0-9]+ \(ulimit -n is 64\)" \
  "$tvuflash" station "$work/fw.TVU" --simulate 30 --sim-no-pacing
refused capture 64 "^error: the station needs about [0-9]+ more open files" \
  "$tvuflash" station "$work/fw.TVU" --simulate 10 --capture --sim-no-pacing
# An upload under limits so low that its pseudo-terminal, its port or its files cannot be had:
# never an abort; at one of them the pseudo-terminal is what fails, and that is a refusal.
pty_refused=""
for limit in 4 5 6 7 8 9; do
  ( ulimit -n "$limit"; exec "$tvuflash" upload "$work/fw.TVU" --simulate --sim-no-pacing --fast --data-dir "$work/data" ) \
    > "$work/pty$limit.out" 2>&1
  rc=$?
  [ "$rc" -lt 128 ] || show_fail "$work/pty$limit.out" "upload under ulimit -n $limit: exit status $rc"
  if grep -q "^error: the virtual unit could not be started: openpty: Too many open files$" "$work/pty$limit.out"; then
    [ "$rc" -eq 2 ] || show_fail "$work/pty$limit.out" "no pseudo-terminal under ulimit -n $limit: status $rc, expected 2"
    pty_refused=1
  fi
done
[ -n "$pty_refused" ] || fail "under no limit from 4 to 9 was the missing pseudo-terminal refused"

# Within the limit the same station does every unit.
( ulimit -n 64; exec "$tvuflash" station "$work/fw.TVU" --simulate 8 --count 2 --sim-no-pacing --tick-ms 2 \
    --data-dir "$work/data" --record "$work/within.jsonl" ) > "$work/within.out" 2>&1
rc=$?
[ "$rc" -eq 0 ] || show_fail "$work/within.out" "8 virtual units under ulimit -n 64: exit status $rc"
[ "$(jq -r 'select(.result == "success") | .port' "$work/within.jsonl" | wc -l)" -eq 16 ] \
  || show_fail "$work/within.jsonl" "8 virtual units under ulimit -n 64: not 16 successes"
grep -q "^error" "$work/within.out" && show_fail "$work/within.out" "8 virtual units under ulimit -n 64: an error"
echo "PASS"
