#!/usr/bin/env bash
# Serial numbers per unit: a station of four virtual units takes four serials from its standard
# input (one that breaks the pattern is asked again), a --serials file gives them in order, a unit
# flashed before with the same image is refused in the station and flashed again with
# --allow-reflash; a single upload records --unit-serial and asks (y/N) about a unit flashed
# before; a serial that is no text is refused. Every record holds to the schema.
# Usage: serial_numbers.sh TVUFLASH
set -uo pipefail
tvuflash=$1
work=$(mktemp -d)
export XDG_CONFIG_HOME="$work/config"
trap 'check_records_and_remove "$work"' EXIT
. "$(dirname "$0")/lib/common.sh" || exit 1
{ for ((a = 0; a < 5 * 128; a += 16)); do record 0 "$a" 00112233445566778899AABBCCDDEEFF; done
  record 1 0 ""; } > "$work/fw.h86"
rec=$work/units.jsonl
station() {  # station NAME OPTIONS...: standard input is the test's
  "$tvuflash" station "$work/fw.h86" --sim-no-pacing --fast --tick-ms 1 --data-dir "$work/data" --record "$rec" \
    "${@:2}" > "$work/$1.out" 2> "$work/$1.err"
}
serials_of() {  # the serials of the successful records after line $1, sorted
  tail -n +"$(( $1 + 1 ))" "$rec" | jq -r 'select(.result == "success") | .unit_serial' | sort | tr '\n' ' '
}

# Four units, four serials on standard input; "SN-12" breaks the pattern and is asked again.
printf 'SN-0001\nSN-12\nSN-0002\nSN-0003\r\nSN-0004\n' |
  station four --simulate 4 --ask-serial --serial-pattern 'SN-[0-9]{4}' \
  || show_fail "$work/four.err" "the station of four with serials failed"
[ "$(serials_of 0)" = "SN-0001 SN-0002 SN-0003 SN-0004 " ] || { cat "$rec" >&2; fail "not the four serials: $(serials_of 0)"; }
[ "$(wc -l < "$rec")" -eq 4 ] || fail "not four records"
grep -q 'serial number "SN-12" does not match the pattern "SN-\[0-9\]{4}"; give the serial number again' "$work/four.err" \
  || show_fail "$work/four.err" "the serial that breaks the pattern is not refused with the pattern and the text"

# A serial flashed before with this image is refused, and the port asks for the next one.
day=$(jq -r 'select(.unit_serial == "SN-0002") | .started[0:16] | sub("T"; " ")' "$rec")
port=$(jq -r 'select(.unit_serial == "SN-0002") | .port' "$rec")
printf 'SN-0002\nSN-0005\n' | station again --simulate 1 --ask-serial \
  || show_fail "$work/again.err" "the station refusing a serial flashed before failed"
grep -qF "unit S/N SN-0002 was flashed with this image on $day at $port: refused" "$work/again.err" \
  || show_fail "$work/again.err" "the serial flashed before is not refused with when and where"
[ "$(serials_of 4)" = "SN-0005 " ] || fail "the station flashed $(serials_of 4), not SN-0005 alone"
# ... and flashed again with --allow-reflash, said as a warning.
printf 'SN-0002\n' | station reflash --simulate 1 --ask-serial --allow-reflash \
  || show_fail "$work/reflash.err" "the station with --allow-reflash failed"
[ "$(serials_of 5)" = "SN-0002 " ] || fail "--allow-reflash did not flash SN-0002 again"
grep -q "warning: unit S/N SN-0002 was flashed with this image" "$work/reflash.err" \
  || show_fail "$work/reflash.err" "the flash again is not said"

# One unit is on one port at a time: the same serial twice at once is refused on the second port.
printf 'SN-0006\nSN-0006\nSN-0007\n' | station twice --simulate 2 --ask-serial \
  || show_fail "$work/twice.err" "the station given one serial twice failed"
[ "$(serials_of 6)" = "SN-0006 SN-0007 " ] || fail "the serial given twice at once: $(serials_of 6)"
grep -q "unit S/N SN-0006 is being flashed at sim1" "$work/twice.err" || show_fail "$work/twice.err" "not refused as in progress"

# A serials file, in order over the units; the port is done when it ends.
printf 'F-1\n\nF-2\n' > "$work/serials.txt"
station file --simulate 1 --count 3 --serials "$work/serials.txt" < /dev/null \
  || show_fail "$work/file.err" "the station with a serials file failed"
[ "$(tail -n 2 "$rec" | jq -r .unit_serial | tr '\n' ' ')" = "F-1 F-2 " ] || fail "the serials file was not taken in order"
grep -q "no more serial numbers" "$work/file.out" || show_fail "$work/file.out" "the end of the serials is not said"

# A station profile's serials, and the command line's serial options over them one by one.
printf 'P-1\n' > "$work/profile-serials.txt"
printf '{ "image": "%s", "simulate": 1, "serials": { "file": "%s", "pattern": "P-[0-9]" } }\n' \
  "$work/fw.h86" "$work/profile-serials.txt" > "$work/line.json"
"$tvuflash" station --profile "$work/line.json" --sim-no-pacing --fast --tick-ms 1 --data-dir "$work/data" \
  --record "$rec" < /dev/null > "$work/profile.out" 2>&1 || show_fail "$work/profile.out" "the profile's serials failed"
[ "$(tail -n 1 "$rec" | jq -r .unit_serial)" = P-1 ] || fail "the profile's serials file was not taken"
echo Q-2 | "$tvuflash" station --profile "$work/line.json" --sim-no-pacing --fast --tick-ms 1 --data-dir "$work/data" \
  --record "$rec" --ask-serial --serial-pattern 'Q-[0-9]' > "$work/profile2.out" 2>&1 \
  || show_fail "$work/profile2.out" "the command line's serial options over the profile's failed"
[ "$(tail -n 1 "$rec" | jq -r .unit_serial)" = Q-2 ] || fail "--ask-serial and --serial-pattern did not override the profile"

# A single upload records its serial; the same unit again is asked about and not flashed on "n".
upload() {
  "$tvuflash" upload "$work/fw.h86" --simulate --sim-no-pacing --fast --record "$rec" "$@"
}
upload --unit-serial U-1 < /dev/null > "$work/u1.out" 2>&1 || show_fail "$work/u1.out" "upload --unit-serial failed"
[ "$(tail -n 1 "$rec" | jq -r '.unit_serial + " " + .result')" = "U-1 success" ] || fail "the upload's record has not its serial"
day=$(tail -n 1 "$rec" | jq -r '.started[0:16] | sub("T"; " ")')
echo n | upload --unit-serial U-1 > "$work/u2.out" 2>&1
status=$?
[ "$status" -eq 2 ] || show_fail "$work/u2.out" "a unit flashed before was not refused on n (status $status)"
grep -qF "unit S/N U-1 was flashed with this image on $day at sim1: flash it again? (y/N)" "$work/u2.out" \
  || show_fail "$work/u2.out" "the question is not asked"
[ "$(tail -n 1 "$rec" | jq -r '.unit_serial + " " + .result')" = "U-1 refused" ] || fail "the refusal is not recorded"
echo y | upload --unit-serial U-1 > "$work/u3.out" 2>&1 || show_fail "$work/u3.out" "y did not flash the unit again"
[ "$(tail -n 1 "$rec" | jq -r .result)" = success ] || fail "the unit flashed again is not recorded"
# Standard input ends before an answer: not flashed.
upload --unit-serial U-1 < /dev/null > "$work/u4.out" 2>&1 && show_fail "$work/u4.out" "no answer flashed the unit again"

# What is no serial is refused before the port opens, and recorded as refused.
for bad in $'U\x1b[2J' "$(printf 'U%.0s' {1..65})"; do
  upload --unit-serial "$bad" < /dev/null > "$work/bad.out" 2>&1
  status=$?
  [ "$status" -eq 2 ] || show_fail "$work/bad.out" "a serial that is no text was taken (status $status)"
  grep -Eq "control character|at most 64" "$work/bad.out" || show_fail "$work/bad.out" "the refusal does not say why"
  # Recorded as refused, without the text that is no serial.
  [ "$(tail -n 1 "$rec" | jq -r '"\(.unit_serial) \(.result)"')" = "null refused" ] || fail "the refusal is not recorded"
done
upload --unit-serial U-2 --serial-pattern 'SN-[0-9]{4}' < /dev/null > "$work/pat.out" 2>&1
[ $? -eq 2 ] && grep -q 'serial number "U-2" does not match the pattern "SN-\[0-9\]{4}"' "$work/pat.out" \
  || show_fail "$work/pat.out" "upload took a serial that breaks the pattern"
"$tvuflash" station "$work/fw.h86" --simulate 1 --ask-serial --serial-pattern 'SN-[0-9' < /dev/null > "$work/re.out" 2>&1
[ $? -eq 2 ] && grep -q "is no regular expression" "$work/re.out" || show_fail "$work/re.out" "a broken pattern was taken"
echo "PASS"
