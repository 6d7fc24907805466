#!/usr/bin/env bash
# What is wrong with an upload's input or its capture log is refused before the port is opened:
# result "refused", exit status 2, the reason in the error line and in --json's message; never
# "unfinished: The run did not end". A block file of the wrong length, one with a damaged block,
# one with no block; a capture log in a data directory that is missing or is a file.
# Usage: refused_before_port.sh TVUFLASH
set -uo pipefail
tvuflash=$1
work=$(mktemp -d)
export XDG_CONFIG_HOME="$work/config"
trap 'check_records_and_remove "$work"' EXIT
. "$(dirname "$0")/lib/common.sh" || exit 1
{ for ((a = 0; a < 5 * 128; a += 16)); do record 0 "$a" 00112233445566778899AABBCCDDEEFF; done
  record 1 0 ""; } > "$work/fw.h86"
"$tvuflash" convert "$work/fw.h86" --data-dir "$work" > /dev/null 2>&1 || fail "the input could not be converted"
head -c 600 "$work/fw.TVU" > "$work/short.tvu"
# One data byte of block 2 changed: its checksum no longer holds.
cp "$work/fw.TVU" "$work/damaged.tvu"
printf 'Z' | dd of="$work/damaged.tvu" bs=1 seek=$((135 + 20)) conv=notrunc 2> /dev/null
tail -c 4 "$work/fw.TVU" > "$work/empty.tvu"
touch "$work/a-file"

# refused NAME MESSAGE-PATTERN COMMAND...: status 2, refused with the reason, the port never opened.
refused() {
  local name=$1 pattern=$2; shift 2
  "$@" --json > "$work/$name.json" 2> "$work/$name.err"
  local rc=$?
  [ "$rc" -eq 2 ] || show_fail "$work/$name.err" "$name: exit status $rc, expected 2"
  jq -e --arg p "$pattern" '.result == "refused" and (.message | test($p))' "$work/$name.json" > /dev/null \
    || show_fail "$work/$name.json" "$name: not refused with a message like: $pattern"
  grep -Eq "^error: .*$pattern" "$work/$name.err" || show_fail "$work/$name.err" "$name: no error line like: $pattern"
  grep -q "Opening Com Port\|Port is open" "$work/$name.err" && show_fail "$work/$name.err" "$name: the port was opened"
  return 0
}
up=("$tvuflash" upload --simulate --sim-no-pacing --data-dir "$work/data")
refused short "short.tvu: not a valid upload block file: the file is 600 bytes long" "${up[@]}" "$work/short.tvu"
refused damaged "damaged.tvu: not a valid upload block file: block 2" "${up[@]}" "$work/damaged.tvu"
refused empty "empty.tvu" "${up[@]}" "$work/empty.tvu"
refused no-dir "$work/missing/Capture.txt: cannot open the capture log" \
  "$tvuflash" upload "$work/fw.TVU" --simulate --sim-no-pacing --capture --data-dir "$work/missing"
refused file-dir "$work/a-file/Capture.txt: cannot open the capture log" \
  "$tvuflash" factory --simulate --yes --sim-no-pacing --capture --data-dir "$work/a-file"
# Nobody there to press Enter (standard input ended): refused too, saying so.
"${up[@]}" "$work/fw.TVU" --wait --json < /dev/null > "$work/wait.json" 2> "$work/wait.err"; rc=$?
[ "$rc" -eq 2 ] || show_fail "$work/wait.err" "--wait without Enter: exit status $rc, expected 2"
jq -e '.result == "refused" and (.message | test("^standard input ended before Enter was pressed"))' "$work/wait.json" \
  > /dev/null || show_fail "$work/wait.json" "--wait without Enter: not refused with the reason"
echo "PASS"
