#!/usr/bin/env bash
# A short station chaos run: four ports of virtual units that are, at random, unplugged (killed),
# switched off (terminated), power-cycled in the middle of a run, swapped for another unit behind
# the same name, cut off in the middle of a block and back a moment later, and absent for a while, for
# CHAOS_SECONDS (default 60) while the station does unit after unit. Then Ctrl-C. What must hold:
#   - every unit the station finished (its "Result:" line) has exactly one record, in order, with
#     the same result, and the units of a port are numbered 1, 2, 3... without a gap or a repeat;
#   - no false success: every success is verified (the file is over 2000 blocks, so each unit is
#     asked for its flash checksum) with the unit's checksum equal to the file's, and no port has
#     more successes than times its units answered the file's checksum (the virtual unit's own
#     count, from its flash);
#   - the chaos was real: some units succeeded and some failed.
# The seed is printed; CHAOS_SEED repeats a run.
# Usage: station_chaos.sh TVUFLASH TVUFLASH_SIM FIRMWARE.h86
set -uo pipefail
tvuflash=$1 sim=$2 firmware=$3
seconds=${CHAOS_SECONDS:-60}
seed=${CHAOS_SEED:-$(( $(date +%s) % 100000 ))}
RANDOM=$seed
echo "chaos seed $seed, $seconds s"
work=$(mktemp -d)
export XDG_CONFIG_HOME="$work/config"
ports=(p1 p2 p3 p4)
declare -A sim_pid
station=""
cleanup() {
  [ -n "$station" ] && kill -KILL "$station" 2>/dev/null
  for p in "${sim_pid[@]}"; do kill -KILL "$p" 2>/dev/null; wait "$p" 2>/dev/null; done
  check_records_and_remove "$work"
}
trap cleanup EXIT
fail() { echo "FAIL (chaos seed $seed): $*" >&2; exit 1; }
show_fail() { tail -40 "$1" >&2; fail "${@:2}"; }
command -v jq > /dev/null || fail "jq is needed to read the records"

plug() {  # plug PORT: a unit is connected (a new virtual unit behind the port's name)
  local drop=()
  # One unit in three has a line that drops once in the middle of a block and is back at once.
  if [ $(( RANDOM % 3 )) -eq 0 ]; then
    drop=(--relink-after-block $(( 1 + RANDOM % 2100 )) --relink-cut $(( RANDOM % 135 )) --relink-gap 0.0$(( 1 + RANDOM % 9 )))
  fi
  "$sim" --link "$work/$1" --no-pacing --restart-ms 100 --erase-ms 50 "${drop[@]}" > /dev/null 2>> "$work/$1.sim" &
  sim_pid[$1]=$!
  for _ in $(seq 100); do [ -e "$work/$1" ] && return; sleep 0.02; done
  fail "tvuflash-sim made no device link for $1"
}
unplug() {  # unplug PORT SIGNAL: KILL pulls the cable (the name goes too), TERM switches it off
  kill "-$2" "${sim_pid[$1]}" 2>/dev/null; wait "${sim_pid[$1]}" 2>/dev/null
  unset "sim_pid[$1]"; rm -f "$work/$1"
}
successes() { grep -c "^$1 unit [0-9]*: Result: success" "$work/out.txt"; }

cp "$firmware" "$work/fw.h86"
for p in "${ports[@]}"; do plug "$p"; done
"$tvuflash" station "$work/fw.h86" --port "$work/p1" --port "$work/p2" --port "$work/p3" --port "$work/p4" \
  --count 0 --fast --tick-ms 3 --give-up-after 3 --data-dir "$work/data" --record "$work/units.jsonl" \
  > "$work/out.txt" 2> "$work/err.txt" &
station=$!

declare -A seen
for p in "${ports[@]}"; do seen[$p]=0; done
end=$(( $(date +%s) + seconds ))
next_chaos=$(( $(date +%s%N) / 1000000 + 1000 ))
while [ "$(date +%s)" -lt "$end" ]; do
  kill -0 "$station" 2>/dev/null || show_fail "$work/err.txt" "the station ended by itself"
  now=$(( $(date +%s%N) / 1000000 ))
  # The operator: a unit done is taken off and the next one connected (one that failed stays on
  # the port: the station tries it again at once).
  for p in "${ports[@]}"; do
    n=$(successes "$p")
    if [ "$n" -gt "${seen[$p]}" ]; then
      seen[$p]=$n
      [ -n "${sim_pid[$p]:-}" ] && kill -USR1 "${sim_pid[$p]}" 2>/dev/null
    fi
  done
  # The chaos: every 0.6 to 2.4 s something may happen to one port (a unit takes about 5 s).
  if [ "$now" -ge "$next_chaos" ]; then
    p=${ports[RANDOM % ${#ports[@]}]}
    if [ -z "${sim_pid[$p]:-}" ]; then
      plug "$p"; echo "chaos: $p plugged in" >> "$work/chaos.txt"
    else
      case $(( RANDOM % 6 )) in
        0) unplug "$p" KILL; echo "chaos: $p unplugged" >> "$work/chaos.txt" ;;
        3) unplug "$p" KILL; plug "$p"; echo "chaos: $p swapped for another unit" >> "$work/chaos.txt" ;;
        1) unplug "$p" TERM; echo "chaos: $p switched off" >> "$work/chaos.txt" ;;
        2) kill -USR1 "${sim_pid[$p]}"; echo "chaos: $p power-cycled" >> "$work/chaos.txt" ;;
        *) ;;  # left alone this time
      esac
    fi
    next_chaos=$(( now + 600 + RANDOM % 1800 ))
  fi
  sleep 0.1
done
kill -INT "$station"; wait "$station"; rc=$?
station=""
echo "$(grep -c . "$work/chaos.txt") chaos events, $(grep -c " Result: " "$work/out.txt") units finished"
[ "$rc" -eq 130 ] || show_fail "$work/err.txt" "exit status $rc after Ctrl-C, expected 130"

rec="$work/units.jsonl"
[ -s "$rec" ] || fail "no record file"
[ "$(tail -c 1 "$rec" | od -An -c | tr -d ' ')" = '\n' ] || fail "the record file ends in half a line"
while IFS= read -r line; do
  jq -e 'type == "object" and (.result | type == "string")' <<< "$line" > /dev/null || fail "not a whole record: $line"
done < "$rec"
# The file's checksum, as the station worked it out before the first unit.
checksum=$(sed -n 's/^Block file: .* blocks, checksum \([0-9A-F]\{4\}\))$/\1/p' "$work/out.txt")
[ -n "$checksum" ] || show_fail "$work/out.txt" "the station did not say the block file's checksum"
for p in "${ports[@]}"; do
  # Each finished unit once, numbered without a gap, with the result its record has.
  shown=$(sed -n "s/^$p unit \([0-9]*\): Result: \([a-z-]*\).*/\1 \2/p" "$work/out.txt")
  numbers=$(cut -d' ' -f1 <<< "$shown" | tr '\n' ' ')
  n=$(grep -c . <<< "$shown")
  [ "$numbers" = "$(seq -s ' ' 1 "$n") " ] || show_fail "$work/out.txt" "$p: units numbered $numbers"
  recorded=$(jq -r --arg p "$p" 'select(.port == $p) | .result' "$rec" | tr '\n' ' ')
  [ "$(cut -d' ' -f2 <<< "$shown" | tr '\n' ' ')" = "$recorded" ] \
    || fail "$p: units finished: $(cut -d' ' -f2 <<< "$shown" | tr '\n' ' '); recorded: $recorded"
  # No false success.
  ok=$(jq -r --arg p "$p" 'select(.port == $p and .result == "success") | .port' "$rec" | grep -c .)
  answered=$(grep -c "FCS? -> Boot:[0-9A-F]* Main:$checksum$" "$work/$p.sim")
  [ "$ok" -le "$answered" ] || fail "$p: $ok successes, but its units answered the file's checksum $answered times"
done
jq -e --arg c "$checksum" 'select(.result == "success") | .verified and .unit_checksum == $c and .file_checksum == $c' \
  "$rec" | grep -qv true && fail "a success that is not verified with the file's checksum"
total_ok=$(jq -r 'select(.result == "success") | .port' "$rec" | grep -c .)
total_failed=$(jq -r 'select(.result != "success") | .port' "$rec" | grep -c .)
echo "$total_ok units succeeded, $total_failed did not"
[ "$total_ok" -ge 2 ] || fail "only $total_ok units succeeded: the station did not get to work"
[ "$total_failed" -ge 1 ] || fail "no unit failed: the chaos did not reach the station"
jq -r '.port + " " + .result' "$rec" | sort | uniq -c
echo "PASS"
