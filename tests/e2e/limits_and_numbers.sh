#!/usr/bin/env bash
# The numeric options and the silence limit, with the built programs:
#   - a value that is no number or out of range is refused (status 2) with one short line that
#     names the option and its range; --help states the upper bound of --give-up-after;
#   - the station's --give-up-after is seconds of the clock, with a 5 ms timer too.
# Usage: limits_and_numbers.sh TVUFLASH TVUFLASH_SIM
set -uo pipefail
tvuflash=$1 sim=$2
work=$(mktemp -d)
export XDG_CONFIG_HOME="$work/config"
pids=()
cleanup() { for p in "${pids[@]}"; do kill -KILL "$p" 2>/dev/null; wait "$p" 2>/dev/null; done; check_records_and_remove "$work"; }
trap cleanup EXIT
. "$(dirname "$0")/lib/common.sh" || exit 1
printf ':10000000000102030405060708090A0B0C0D0E0F78\n:00000001FF\n' > "$work/small.h86"

# --- bad numbers: status 2, one short line naming the option and the range -----------------
check_refused() {  # check_refused OPTION VALUE RANGE COMMAND...
  local option=$1 value=$2 range=$3; shift 3
  "$@" "$option" "$value" > "$work/out.txt" 2> "$work/err.txt"; rc=$?
  [ "$rc" -eq 2 ] || fail "$* $option $value: exit status $rc, expected 2"
  first=$(head -n1 "$work/err.txt")
  # The error names the program and its command ($2), not the path it was started from.
  [ "$first" = "error: tvuflash $2: $option: $value is not $range" ] || fail "$option $value said: $first"
  [ "$(wc -c < "$work/err.txt")" -lt 200 ] || fail "$option $value: a long message: $(cat "$work/err.txt")"
}
up=("$tvuflash" upload "$work/small.h86" --simulate --data-dir "$work")
st=("$tvuflash" station "$work/small.h86" --simulate 1 --data-dir "$work")
check_refused --max-resends abc "a whole number from 0 to 1000000" "${up[@]}"
check_refused --max-resends 1000001 "a whole number from 0 to 1000000" "${up[@]}"
check_refused --give-up-after abc "a whole number from 0 to 86400" "${up[@]}"
check_refused --give-up-after -1 "a whole number from 0 to 86400" "${up[@]}"
check_refused --give-up-after 1e3 "a whole number from 0 to 86400" "${up[@]}"
check_refused --give-up-after 86401 "a whole number from 0 to 86400" "${up[@]}"
check_refused --give-up-after 107374183 "a whole number from 0 to 86400" "${up[@]}"
check_refused --give-up-after 99999999999999999999 "a whole number from 0 to 86400" "${up[@]}"
check_refused --baud fast "a line speed of the unit: 38400 or 57600" "${up[@]}"
check_refused --sim-block-write-ms x "a number from 0 to 60000" "${up[@]}"
check_refused --sim-block-write-ms 60000.5 "a number from 0 to 60000" "${up[@]}"
check_refused --give-up-after 86401 "a whole number from 0 to 86400" "$tvuflash" factory --simulate --yes
check_refused --max-resends x "a whole number from 0 to 1000000" "$tvuflash" factory --simulate --yes
check_refused --baud 9600 "a line speed of the unit: 38400 or 57600" "$tvuflash" convert "$work/small.h86"
check_refused --give-up-after 86401 "a whole number from 0 to 86400" "${st[@]}"
check_refused --max-resends -3 "a whole number from 0 to 1000000" "${st[@]}"
check_refused --count many "a whole number from 0 to 1000000000" "${st[@]}"
check_refused --tick-ms 0 "a whole number from 1 to 1000" "${st[@]}"
check_refused --baud 1.5 "a line speed of the unit: 38400 or 57600" "${st[@]}"
check_refused --on-record-timeout 0 "a number from 0.1 to 86400" "${up[@]}"
check_refused --on-record-timeout 86401 "a number from 0.1 to 86400" "${st[@]}"
for command in upload factory station; do
  "$tvuflash" "$command" --help | grep -q "at most 86400" || fail "$command --help states no upper bound"
done
# The bound itself is taken.
"$tvuflash" upload "$work/small.h86" --simulate --sim-no-pacing --data-dir "$work" --give-up-after 86400 \
  --max-resends 1000000 --quiet > /dev/null 2>&1 || fail "the upper bounds are refused"

# --- the station's silence limit with a 5 ms timer: seconds, not ticks ----------------------
"$sim" --link "$work/hung" --no-pacing --erase-ms 50 --silent-from-block 1 > /dev/null 2> "$work/sim.err" & pids+=($!)
for _ in $(seq 100); do [ -e "$work/hung" ] && break; sleep 0.1; done
[ -e "$work/hung" ] || fail "tvuflash-sim made no device link"
started=$(date +%s%N)
"$tvuflash" station "$work/small.h86" --port "$work/hung" --data-dir "$work/st" --tick-ms 5 --give-up-after 3 \
  > "$work/st.out" 2>&1; rc=$?
took_ms=$(( ($(date +%s%N) - started) / 1000000 ))
[ "$rc" -eq 1 ] || { cat "$work/st.out" >&2; fail "station: exit status $rc, expected 1"; }
grep -q "No answer from the unit for 3 seconds" "$work/st.out" || { cat "$work/st.out" >&2; fail "no time-out report"; }
[ "$took_ms" -ge 3000 ] || fail "--give-up-after 3 with --tick-ms 5 ended after $took_ms ms"
[ "$took_ms" -lt 20000 ] || fail "--give-up-after 3 with --tick-ms 5 took $took_ms ms"
echo "given up after $took_ms ms"
echo "PASS"
