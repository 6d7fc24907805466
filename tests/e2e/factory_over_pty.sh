#!/usr/bin/env bash
# The factory bootstrap upload end to end over real pseudo-terminals:
# 1. tvuflash factory --simulate (the virtual unit in the same process), with the capture log on:
#    the 19200 baud bootstrap (zero byte, loaders, boot block lines), the change to 38400 baud and
#    the block dialogue, in that order, and no reserved files left behind;
# 2. tvuflash factory against a separate tvuflash-sim with its jumpers fitted, whose flash is
#    then compared with the edition's flash code image (converted here by srec_cat, not by the
#    program);
# 3. a chip that never answers: exit status 1 after ten zero bytes;
# 4. a build with the stand-in images refuses a real port unless --stand-in-images is given, before
#    the port is opened, and says where the maker's images go; every factory run names the stand-ins.
# Usage: factory_over_pty.sh TVUFLASH TVUFLASH_SIM UNIT_IMAGE_DIR [FLASH_CODE_IMAGE]
# (the flash code image the build's edition loads; the modem edition's by default)
set -euo pipefail
tvuflash=$1 sim=$2 images=$3
flash_code=${4:-$images/flash_code_modem.h86}
work=$(mktemp -d)
# The file chooser remembers its directory in the settings directory: keep it out of the real one.
export XDG_CONFIG_HOME="$work/config"
sim_pid=""
cleanup() {
  if [ -n "$sim_pid" ]; then kill "$sim_pid" 2>/dev/null || true; wait "$sim_pid" 2>/dev/null || true; fi
  check_records_and_remove "$work"
}
trap cleanup EXIT
. "$(dirname "$0")/lib/common.sh" || exit 1
# Built with the stand-ins of firmware/standin/ (or a copy of them), the program says so.
stand_ins=0
[[ "$("$tvuflash" --version)" == *$'\n'"stand-in unit images (not for real boards)" ]] && stand_ins=1
[ "$(basename "$images")" != standin ] || [ "$stand_ins" -eq 1 ] || fail "--version names no stand-in images"

# --- 1. --simulate, with the capture log ---------------------------------------------------
mkdir "$work/a"
set +e
"$tvuflash" factory --yes --simulate --capture --data-dir "$work/a" > "$work/a/out.txt" 2>&1
rc=$?
set -e
cat "$work/a/out.txt"
[ "$rc" -eq 0 ] || fail "--simulate: exit status $rc"
grep -q "Factory Upload completed in [0-9]* seconds$" "$work/a/out.txt" || fail "--simulate: no completion line"
if [ "$stand_ins" -eq 1 ]; then
  grep -q "^Factory run with stand-in unit images (not for real boards)$" "$work/a/out.txt" ||
    fail "--simulate: the stand-in images are not named"
fi
# The command line's own words for the window's <Go Back to Start> hint, and no button names.
grep -q "^Then upload the main application software: tvuflash upload FILE --port PORT$" "$work/a/out.txt" ||
  fail "--simulate: no hint to upload the main software"
if grep -q "<Go Back to Start>\|<Proceed>" "$work/a/out.txt"; then fail "--simulate: a button of the window named"; fi
grep -q "^Result: success, not verified: " "$work/a/out.txt" || fail "--simulate: no result line"
for f in Reserved.BIN Reserved.TVU Reserved.bin Reserved.tvu; do
  [ ! -e "$work/a/$f" ] || fail "--simulate: $f was left behind"
done

[ -f "$work/a/Capture.txt" ] || fail "no capture log"
# The log's lines end in CR LF.
log="$work/a/capture-lf.txt"
tr -d '\r' < "$work/a/Capture.txt" > "$log"
states=$(grep -a -o '\[pn\][0-9]*' "$log" | sed 's/\[pn\]//' | uniq | tr '\n' ' ')
# Each state once per stay, in the order of the factory run; 44..75 is the main upload's dialogue.
want="5 6 541 544 545 546 548 550 552 568 571 572 573 574 575 576 44 45 54 55 56 57 58 66 67 73 74 75 599 "
[ "$states" = "$want" ] || fail "state sequence: '$states', expected '$want'"

line_of() { grep -a -n -m1 -- "$1" "$log" | cut -d: -f1 || true; }
zero=$(line_of '\[out\]char 0$')
first_mem=$(line_of '\[mem\]:')
change=$(line_of '\[pn\]571$')
first_block=$(line_of '\[B0-128\]')
[ -n "$zero" ] && [ -n "$first_mem" ] && [ -n "$change" ] && [ -n "$first_block" ] ||
  fail "capture log lacks the zero byte, boot block lines, state 571 or block lines"
[ "$zero" -lt "$first_mem" ] && [ "$first_mem" -lt "$change" ] && [ "$change" -lt "$first_block" ] ||
  fail "19200 baud phase (lines $zero..$first_mem) does not come before 571 ($change) and the blocks ($first_block)"
boot_lines=$(grep -c ':' "$images/boot_block.h86")
mem=$(grep -a -c '\[mem\]:' "$log")
[ "$mem" -eq "$boot_lines" ] || fail "$mem [mem] lines, the boot block image has $boot_lines"
last_mem=$(grep -a -n '\[mem\]:' "$log" | tail -1 | cut -d: -f1)
[ "$last_mem" -lt "$change" ] || fail "a boot block line after the change to 38400 baud"
grep -a -q '\[fsh\]:' "$log" || fail "no [fsh] lines of the flash code image"
grep -a -q '\[in\].*THANK YOU\[cr\]' "$log" || fail "no THANK YOU"

# --- 2. against a separate tvuflash-sim ----------------------------------------------------
mkdir "$work/b"
"$sim" --jumpers --link "$work/b/unit" --dump-flash "$work/b/flash.bin" > "$work/b/sim.out" 2> "$work/b/sim.err" &
sim_pid=$!
for _ in $(seq 100); do [ -e "$work/b/unit" ] && break; sleep 0.1; done
[ -e "$work/b/unit" ] || fail "tvuflash-sim made no device link"

set +e
"$tvuflash" factory --yes --stand-in-images --port "$work/b/unit" --data-dir "$work/b" > "$work/b/out.txt" 2>&1
rc=$?
set -e
cat "$work/b/out.txt"
[ "$rc" -eq 0 ] || fail "--port: exit status $rc"
grep -q "Port is open on $work/b/unit at 19200 baud$" "$work/b/out.txt" || fail "--port: no port report"
grep -q "Factory Upload completed in [0-9]* seconds$" "$work/b/out.txt" || fail "--port: no completion line"

kill -INT "$sim_pid"; wait "$sim_pid" || true; sim_pid=""
cat "$work/b/sim.err" | tail -3
grep -q "$(( boot_lines - 1 )) boot block lines" "$work/b/sim.err" || fail "the unit did not take every boot block line"
srec_cat "$flash_code" -intel -fill 0xFF 0 0x400000 -o "$work/b/expected.bin" -binary
cmp "$work/b/flash.bin" "$work/b/expected.bin" || fail "the unit's flash differs from $flash_code"

# --- 3. a chip that never answers: the run fails with exit status 1 -------------------------
mkdir "$work/c"
"$sim" --jumpers --silent-chip --no-pacing --link "$work/c/unit" > /dev/null 2> "$work/c/sim.err" &
sim_pid=$!
for _ in $(seq 100); do [ -e "$work/c/unit" ] && break; sleep 0.1; done
[ -e "$work/c/unit" ] || fail "tvuflash-sim made no device link"
set +e
"$tvuflash" factory --yes --stand-in-images --port "$work/c/unit" --data-dir "$work/c" > "$work/c/out.txt" 2>&1
rc=$?
set -e
[ "$rc" -eq 1 ] || { cat "$work/c/out.txt"; fail "silent chip: exit status $rc, expected 1"; }
grep -q "Timed out waiting for response to initial character$" "$work/c/out.txt" || fail "silent chip: no time-out line"
[ "$(grep -c 'zero byte received' "$work/c/sim.err")" -eq 10 ] || fail "silent chip: not ten zero bytes"

# --- 4. stand-in images and a real port ----------------------------------------------------------
mkdir "$work/d"
"$sim" --jumpers --no-pacing --link "$work/d/unit" > /dev/null 2> "$work/d/sim.err" &
sim_pid=$!
for _ in $(seq 100); do [ -e "$work/d/unit" ] && break; sleep 0.1; done
[ -e "$work/d/unit" ] || fail "tvuflash-sim made no device link"
set +e
"$tvuflash" factory --yes --port "$work/d/unit" --data-dir "$work/d" > "$work/d/out.txt" 2>&1
rc=$?
set -e
if [ "$stand_ins" -eq 0 ]; then
  # The maker's images: no flag is needed.
  [ "$rc" -eq 0 ] || { cat "$work/d/out.txt"; fail "the maker's images on a port: exit status $rc"; }
  if grep -q "stand-in" "$work/d/out.txt"; then fail "the maker's images called stand-ins"; fi
  echo "PASS"
  exit 0
fi
[ "$rc" -eq 2 ] || { cat "$work/d/out.txt"; fail "stand-ins on a port without --stand-in-images: exit status $rc, expected 2"; }
grep -q "^error: this program carries stand-in unit images (not for real boards): .*-DTVU_FIRMWARE_DIR=.*--stand-in-images" \
  "$work/d/out.txt" || { cat "$work/d/out.txt"; fail "the refusal does not say where the real images go"; }
if grep -q "Port is open" "$work/d/out.txt"; then fail "the port was opened before the refusal"; fi
if grep -q "zero byte received" "$work/d/sim.err"; then fail "the unit was sent something"; fi
[ -z "$(ls "$work/d" | grep -v -e '^unit$' -e '^out.txt$' -e '^sim.err$')" ] || fail "the refused run left files: $(ls "$work/d")"
grep -q "^Factory run with stand-in unit images (not for real boards)$" "$work/b/out.txt" ||
  fail "--port --stand-in-images: the stand-in images are not named"
echo "PASS"
