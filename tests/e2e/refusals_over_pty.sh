#!/usr/bin/env bash
# End to end over a real pseudo-terminal: inputs that must not reach the unit. An upload of a
# file with nothing to write, and of a HEX file cut short (no end record), is refused with exit
# status 2 and a message naming the file, and the unit never receives "GO" (its flash is not
# erased). A convert whose output cannot be put in place exits non-zero and leaves the earlier file.
# Usage: refusals_over_pty.sh TVUFLASH TVUFLASH_SIM
set -uo pipefail
tvuflash=$1 sim=$2
work=$(mktemp -d)
# The file chooser remembers its directory in the settings directory: keep it out of the real one.
export XDG_CONFIG_HOME="$work/config"
sim_pid=""
cleanup() {
  if [ -n "$sim_pid" ]; then kill "$sim_pid" 2>/dev/null; wait "$sim_pid" 2>/dev/null; fi
  check_records_and_remove "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; [ -f "$work/sim.err" ] && cat "$work/sim.err" >&2; exit 1; }
record() {  # record TYPE ADDRESS DATA-HEX
  local type=$1 addr=$2 data=$3 n sum=0 i
  n=$(( ${#data} / 2 ))
  sum=$(( n + (addr >> 8) + (addr & 255) + type ))
  for ((i = 0; i < ${#data}; i += 2)); do sum=$(( sum + 16#${data:i:2} )); done
  printf ':%02X%04X%02X%s%02X\r\n' "$n" "$addr" "$type" "$data" $(( (256 - (sum & 255)) & 255 ))
}

"$sim" --link "$work/unit" --no-pacing > "$work/sim.out" 2> "$work/sim.err" &
sim_pid=$!
for _ in $(seq 100); do [ -e "$work/unit" ] && break; sleep 0.1; done
[ -e "$work/unit" ] || fail "tvuflash-sim made no device link"

refused() {  # refused NAME WORDS: upload $work/NAME, expect exit 2 and WORDS in the output
  local name=$1 words=$2 rc
  "$tvuflash" upload "$work/$name" --port "$work/unit" --data-dir "$work" > "$work/$name.out" 2>&1
  rc=$?
  [ "$rc" -eq 2 ] || { cat "$work/$name.out"; fail "$name: exit status $rc, expected 2"; }
  grep -q -F "$work/$name: $words" "$work/$name.out" || { cat "$work/$name.out"; fail "$name: no '$words' message"; }
}

# Nothing to write: only an end record, only erased bytes, a block file that is its trailer only.
record 1 0 "" > "$work/end-only.h86"
{ record 0 256 FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF; record 1 0 ""; } > "$work/erased.h86"
printf '0000' > "$work/trailer-only.tvu"
refused end-only.h86 "nothing to upload"
refused erased.h86 "nothing to upload"
refused trailer-only.tvu "nothing to upload"

# info says so too.
"$tvuflash" info "$work/trailer-only.tvu" > "$work/info.out" 2>&1
rc=$?
[ "$rc" -eq 2 ] || { cat "$work/info.out"; fail "info of a trailer-only block file: exit status $rc, expected 2"; }
grep -q -F "$work/trailer-only.tvu: nothing to upload" "$work/info.out" || { cat "$work/info.out"; fail "info: no refusal"; }

# A block file whose trailer is not the checksum of its blocks is damaged: upload and info
# refuse it naming both checksums.
{ record 0 0 00112233445566778899AABBCCDDEEFF; record 1 0 ""; } > "$work/one.h86"
"$tvuflash" convert "$work/one.h86" --data-dir "$work" > /dev/null 2>&1 || fail "convert of one.h86"
good=$(tail -c 4 "$work/one.TVU")
{ head -c 135 "$work/one.TVU"; printf 'ABCD'; } > "$work/retrailed.tvu"
refused retrailed.tvu "not a valid upload block file: damaged: the trailer holds the checksum ABCD, the blocks give $good"
"$tvuflash" info "$work/retrailed.tvu" > "$work/info2.out" 2>&1
rc=$?
[ "$rc" -eq 2 ] || { cat "$work/info2.out"; fail "info of a damaged block file: exit status $rc, expected 2"; }
grep -q -F "Sound: no: damaged: the trailer holds the checksum ABCD, the blocks give $good" "$work/info2.out" \
  || { cat "$work/info2.out"; fail "info: the damage not named"; }
"$tvuflash" info "$work/one.TVU" | grep -q "^Sound: yes$" || fail "info: the converted block file is not sound"

# A HEX file cut short at a line end: most of a firmware, but no end record.
for ((a = 0; a < 4096; a += 16)); do record 0 "$a" 00112233445566778899AABBCCDDEEFF; done > "$work/cut.h86"
refused cut.h86 "no end record: the file may be incomplete"
[ ! -e "$work/cut.TVU" ] || fail "a block file was left for the cut HEX file"
[ ! -e "$work/cut.BIN" ] || fail "an image was left for the cut HEX file"

# The unit never heard "GO": its flash was never erased.
sleep 0.5
if grep -q "GO: erasing the flash" "$work/sim.err"; then fail "the unit received GO"; fi

# A convert whose block file cannot be written (a directory holds its name) is refused before it
# starts and leaves the earlier image as it was, with no temporary file behind.
mkdir -p "$work/out/fw.TVU"
{ record 0 0 0102; record 1 0 ""; } > "$work/out/fw.h86"
printf 'earlier' > "$work/out/fw.BIN"
"$tvuflash" convert "$work/out/fw.h86" --data-dir "$work" > "$work/convert.out" 2>&1
rc=$?
[ "$rc" -ne 0 ] || { cat "$work/convert.out"; fail "convert that cannot write its block file: exit status 0"; }
grep -q -F "$work/out/fw.TVU: the converted file cannot be written: a directory is there" "$work/convert.out" || { cat "$work/convert.out"; fail "no message naming the block file"; }
[ "$(cat "$work/out/fw.BIN")" = "earlier" ] || fail "the earlier image was changed"
[ "$(ls -A "$work/out" | wc -l)" -eq 3 ] || { ls -la "$work/out"; fail "a temporary file was left"; }
# A path longer than 255 characters is taken whole: the file it names is converted, beside it.
long="$work/$(printf 'd%.0s' {1..90})/$(printf 'e%.0s' {1..90})/$(printf 'f%.0s' {1..90})"
mkdir -p "$long"
{ record 0 0 0102; record 1 0 ""; } > "$long/fw.h86"
[ "${#long}" -gt 255 ] || fail "the long path is only ${#long} characters"
"$tvuflash" convert "$long/fw.h86" --data-dir "$work" > "$work/long.out" 2>&1 || { cat "$work/long.out"; fail "convert of a long path"; }
grep -q -F "Block file: $long/fw.TVU" "$work/long.out" || { cat "$work/long.out"; fail "the block file name was cut"; }
[ -f "$long/fw.TVU" ] && [ -f "$long/fw.BIN" ] || fail "no converted files beside the long path"
echo "PASS"
