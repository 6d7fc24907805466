#!/usr/bin/env bash
# The Windows build under Wine, against the Linux build's programs:
#  1. tvuflash.exe needs no DLL beyond the system's own (the sockets library is one: libgcrypt's static libgpg-error uses it);
#  2. the core's unit tests (the windows test preset);
#  3. the Windows driver's own tests over two COM ports linked to a pseudo-terminal pair;
#  4. tvuflash.exe convert gives the same .BIN and .TVU files as the Linux tvuflash, also for
#     names with accents and characters outside the code page, which --json shows as given;
#  5. tvuflash.exe upload over COM5, linked to a tvuflash-sim pseudo-terminal: a file of more than
#     2000 blocks, exit status 0, the checksums match and the unit's flash equals the image;
#     With --fast (each block sent as soon as the unit asks) over COM4 against a unit that is not
#     paced, while the unit tests below load the machine: the same, in a few seconds;
#  6. tvuflash.exe factory the same way (COM6) against a unit with its jumpers fitted, its data
#     directory (the capture log, the reserved files) a folder whose name is not ASCII;
#  7. tvuflash.exe station over two COM ports, COM5 and COM12 (above COM9, as USB adapters get
#     them), each linked to a tvuflash-sim: both units uploaded, a record per unit with the serial
#     number piped to the station's standard input, each port's data directory made (COM5 is a
#     reserved name on Windows);
#  8. tvuflash.exe records push to an HTTP receiver through WinHTTP: a receiver that answers 500
#     leaves the records waiting (status 1), the next push delivers each once.
#  9. tvuflash.exe upload --require-signature with keys and signatures made here by minisign: a
#     signed image flashed over COM8 with the key id in its record; the same image with one byte
#     changed, one signed by another key, a cut .minisig and none refused (status 2) before COM9,
#     a port linked to nothing, is opened: a port opened first would end as port-not-open.
# Usage: wine_checks.sh WINDOWS_BUILD_DIR LINUX_BUILD_DIR   (run from the source directory)
set -euo pipefail
win=$(cd "$1" && pwd) linux=$(cd "$2" && pwd)
src=$(pwd)
exe="$win/cli/tvuflash.exe"
sim="$linux/sim/tvuflash-sim"
work=$(mktemp -d)
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; done
  wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
step() { echo "--- $* ($(date +%T))"; }
wait_for() { for _ in $(seq 100); do [ -e "$1" ] && return 0; sleep 0.1; done; fail "no $1"; }

step "1. the program's DLLs"
dlls=$(x86_64-w64-mingw32-objdump -p "$exe" | sed -n 's/^\s*DLL Name: //p' | tr 'A-Z' 'a-z' | sort -u | tr '\n' ' ')
echo "tvuflash.exe imports: $dlls"
for d in $dlls; do
  case "$d" in kernel32.dll|advapi32.dll|msvcrt.dll|user32.dll|ucrtbase.dll|winhttp.dll|ws2_32.dll|api-ms-win-*) ;; *) fail "tvuflash.exe needs $d" ;; esac
done

step "Wine prefix"
start=$(date +%s)
wine wineboot --init > /dev/null 2>&1
wineserver -w
echo "prefix made in $(( $(date +%s) - start )) s"
dosdevices="$WINEPREFIX/dosdevices"
# COM1 is linked by Wine to the machine's /dev/ttyS0 (its console): nothing here opens it.

# The two runs over COM5 and COM6 go on while the tests below run: they mostly wait for the
# program's 50 ms ticks.
mkdir "$work/up" "$work/fast" "$work/fa-ü"
cp "$linux/samples/demo-firmware.h86" "$work/up/fw.h86"
cp "$linux/samples/demo-firmware.h86" "$work/fast/fw.h86"
"$sim" --no-pacing --link "$work/fast/unit" --dump-flash "$work/fast/flash.bin" > "$work/fast/sim.out" 2> "$work/fast/sim.err" &
fast_sim=$!; pids+=($fast_sim)
"$sim" --no-pacing --link "$work/up/unit" --dump-flash "$work/up/flash.bin" > "$work/up/sim.out" 2> "$work/up/sim.err" &
up_sim=$!; pids+=($up_sim)
"$sim" --jumpers --no-pacing --link "$work/fa-ü/unit" --dump-flash "$work/fa-ü/flash.bin" > "$work/fa-ü/sim.out" 2> "$work/fa-ü/sim.err" &
fa_sim=$!; pids+=($fa_sim)
wait_for "$work/up/unit"; wait_for "$work/fast/unit"; wait_for "$work/fa-ü/unit"
ln -sfn "$work/up/unit" "$dosdevices/com5"
ln -sfn "$work/fast/unit" "$dosdevices/com4"
ln -sfn "$work/fa-ü/unit" "$dosdevices/com6"
step "5. upload of more than 2000 blocks over COM5 (started)"
(cd "$work/up" && wine "$exe" upload fw.h86 --port COM5 --data-dir . > out.txt 2>&1; echo $? > rc) &
upload_job=$!; pids+=($upload_job)
(cd "$work/fast" && wine "$exe" upload fw.h86 --port COM4 --fast --data-dir . --capture > out.txt 2>&1; echo $? > rc) &
fast_job=$!; pids+=($fast_job)
step "6. factory bootstrap upload over COM6 (started)"
(cd "$work/fa-ü" && wine "$exe" factory --yes --stand-in-images --port COM6 --data-dir . --capture > out.txt 2>&1; echo $? > rc) &
factory_job=$!; pids+=($factory_job)

check_upload() {
  tail -5 "$work/up/out.txt"
  local rc; rc=$(cat "$work/up/rc")
  [ "$rc" -eq 0 ] || fail "upload: exit status $rc"
  grep -q "^Checksums match, Upload successful" "$work/up/out.txt" || fail "upload: no success line"
  grep -q "^Port is open on Com 5 at 38400 baud" "$work/up/out.txt" || fail "upload: no port report"
  kill -INT "$up_sim"; wait "$up_sim" || true
  local blocks; blocks=$(sed -n 's/.* \([0-9]*\) blocks accepted.*/\1/p' "$work/up/sim.err" | tail -1)
  [ "${blocks:-0}" -ge 2000 ] || fail "upload: the unit accepted ${blocks:-no} blocks"
  cmp "$work/up/flash.bin" "$work/up/fw.BIN" || fail "upload: the unit's flash differs from the image"
  echo "upload: $blocks blocks, the unit's flash equals the image"
}

check_fast_upload() {
  tail -3 "$work/fast/out.txt"
  local rc; rc=$(cat "$work/fast/rc")
  [ "$rc" -eq 0 ] || { grep -a "INVALID\|no answer\|Result" "$work/fast/out.txt" "$work/fast/sim.err" | tail; fail "upload --fast: exit status $rc"; }
  grep -q "^Result: success, verified" "$work/fast/out.txt" || fail "upload --fast: no verified success"
  kill -INT "$fast_sim"; wait "$fast_sim" || true
  grep -q " 0 resends asked, 0 blocks unasked" "$work/fast/sim.err" || fail "upload --fast: $(tail -1 "$work/fast/sim.err")"
  cmp "$work/fast/flash.bin" "$work/fast/fw.BIN" || fail "upload --fast: the unit's flash differs from the image"
  echo "upload --fast: $(grep -o '[0-9.]* ms/block' "$work/fast/out.txt" | tail -1), the unit's flash equals the image"
}

check_factory() {
  tail -3 "$work/fa-ü/out.txt"
  local rc; rc=$(cat "$work/fa-ü/rc")
  [ "$rc" -eq 0 ] || fail "factory: exit status $rc"
  grep -q "Factory Upload completed in [0-9]* seconds" "$work/fa-ü/out.txt" || fail "factory: no completion line"
  grep -q "Port is open on Com 6 at 19200 baud" "$work/fa-ü/out.txt" || fail "factory: no port report"
  # Its data directory's name is not ASCII: the capture log and the reserved files went there.
  grep -q "\[start\]" "$work/fa-ü/Capture.txt" || fail "factory: no capture log in fa-ü"
  kill -INT "$fa_sim"; wait "$fa_sim" || true
  local edition images
  edition=$(sed -n "s/^TVU_EDITION:STRING=//p" "$win/CMakeCache.txt")
  images=$(sed -n "s/^TVU_UNIT_IMAGE_DIR:INTERNAL=//p" "$win/CMakeCache.txt")
  srec_cat "$images/flash_code_${edition:-modem}.h86" -intel -fill 0xFF 0 0x400000 -o "$work/fa-ü/expected.bin" -binary
  cmp "$work/fa-ü/flash.bin" "$work/fa-ü/expected.bin" || fail "factory: the unit's flash differs from the flash code image"
  echo "factory: the unit's flash equals the flash code image"
}

step "2. the core's unit tests under Wine"
# The fault campaigns' long variants run natively; under Wine their shortest variant stands for them.
GTEST_FILTER='-Modes/FaultCampaign.NeverSuccessWithAWrongFlash/*:Modes/FaultCampaign.*/Fast' \
  ctest --preset windows -E '^WinLine\.'

step "3. the Windows driver over a COM port pair"
socat pty,raw,echo=0,link="$work/line-a" pty,raw,echo=0,link="$work/line-b" 2> "$work/socat.err" &
pids+=($!)
wait_for "$work/line-a"; wait_for "$work/line-b"
ln -sfn "$work/line-a" "$dosdevices/com7"
ln -sfn "$work/line-b" "$dosdevices/com8"
rm -f "$dosdevices/com9"
TVU_TEST_COM_A=COM7 TVU_TEST_COM_B=COM8 TVU_TEST_COM_MISSING=COM9 \
  wine "$win/tests/serial/win/serial_win_tests.exe" > "$work/driver.txt" 2>&1 || { cat "$work/driver.txt"; fail "driver tests"; }
grep -a -E '^\[  (PASSED|FAILED|SKIPPED)' "$work/driver.txt"
! grep -a -q 'SKIPPED' "$work/driver.txt" || fail "driver tests were skipped"

step "4. conversion: Windows and Linux give the same files"
mkdir "$work/conv"
for hex in "$linux/samples/demo-firmware.h86" "$src"/firmware/standin/flash_code_*.h86; do
  name=$(basename "$hex" .h86)
  for side in lin win; do mkdir -p "$work/conv/$side"; cp "$hex" "$work/conv/$side/$name.h86"; done
  (cd "$work/conv/lin" && "$linux/cli/tvuflash" convert "$name.h86" --data-dir . > out.txt 2>&1) || fail "Linux convert $name"
  (cd "$work/conv/win" && wine "$exe" convert "$name.h86" --data-dir . > out.txt 2>&1) || { cat "$work/conv/win/out.txt"; fail "Windows convert $name"; }
  for ext in BIN TVU; do
    [ -s "$work/conv/lin/$name.$ext" ] || fail "Linux made no $name.$ext"
    cmp "$work/conv/lin/$name.$ext" "$work/conv/win/$name.$ext" || fail "$name.$ext differs"
  done
  echo "$name: .BIN and .TVU identical"
done

step "4b. names with accents and outside the code page"
jose="$WINEPREFIX/drive_c/users/José"
mkdir -p "$jose"
for name in fw xé 固件αβ; do cp "$linux/samples/demo-firmware.h86" "$jose/$name.h86"; done
json=$(wine "$exe" convert 'C:\Users\José\fw.h86' --json 2> "$work/conv/jose.err") \
  || { cat "$work/conv/jose.err"; fail 'convert C:\Users\José\fw.h86'; }
echo "$json" | grep -qF '"input":"C:\\Users\\José\\fw.h86"' || { echo "$json"; fail "--json does not show the path as given"; }
for name in xé 固件αβ; do
  json=$(cd "$jose" && wine "$exe" convert "$name.h86" --json 2> "$work/conv/name.err") \
    || { cat "$work/conv/name.err"; fail "convert $name.h86"; }
  echo "$json" | grep -qF "\\$name.h86\"" || { echo "$json"; fail "--json: $name.h86 not shown as given"; }
done
for name in fw xé 固件αβ; do
  cmp "$work/conv/lin/demo-firmware.TVU" "$jose/$name.TVU" || fail "$name.TVU differs from the Linux build's"
done
echo "fw, xé, 固件αβ under C:\Users\José: converted, named as given"

step "5./6. checks of the runs started above"
wait "$upload_job" || true
wait "$fast_job" || true
wait "$factory_job" || true
check_upload
check_fast_upload
check_factory

step "7. station over COM5 and COM12"
mkdir "$work/st"
cp "$linux/samples/demo-firmware.h86" "$work/st/fw.h86"
for n in 5 12; do
  "$sim" --no-pacing --link "$work/st/unit$n" --dump-flash "$work/st/flash$n.bin" > /dev/null 2> "$work/st/sim$n.err" &
  pids+=($!); eval "st_sim$n=\$!"
done
wait_for "$work/st/unit5"; wait_for "$work/st/unit12"
ln -sfn "$work/st/unit5" "$dosdevices/com5"
ln -sfn "$work/st/unit12" "$dosdevices/com12"
(cd "$work/st" && printf 'W-1\nW-2\n' | wine "$exe" station fw.h86 --port COM5 --port COM12 --fast --data-dir data \
  --record units.jsonl --ask-serial > out.txt 2>&1) || { cat "$work/st/out.txt"; fail "station: exit status not 0"; }
[ "$(grep -o '"unit_serial":"W-[12]"' "$work/st/units.jsonl" | sort | tr '\n' ' ')" = '"unit_serial":"W-1" "unit_serial":"W-2" ' ] \
  || { cat "$work/st/units.jsonl"; fail "station: the piped serial numbers are not in the records"; }
tail -4 "$work/st/out.txt"
[ "$(grep -c '"result":"success"' "$work/st/units.jsonl")" -eq 2 ] || { cat "$work/st/units.jsonl"; fail "station: not two successful records"; }
for port in COM5 COM12; do
  grep -q "\"port\":\"$port\".*\"verified\":true" "$work/st/units.jsonl" || fail "station: no verified record of $port"
done
for n in 5 12; do
  kill -INT "$(eval echo "\$st_sim$n")"; wait "$(eval echo "\$st_sim$n")" || true
  cmp "$work/st/flash$n.bin" "$work/st/fw.BIN" || fail "station: the flash of the unit on COM$n differs from the image"
done
ls -d "$work"/st/data/*/ | sed "s|$work/st/||"
echo "station: both units uploaded and verified, a record each"

step "8. released images only: minisign signatures"
sg="$work/sig"
mkdir "$sg"
minisign -G -W -p "$sg/line.pub" -s "$sg/line.key" > /dev/null 2>&1 || fail "minisign -G failed"
minisign -G -W -p "$sg/other.pub" -s "$sg/other.key" > /dev/null 2>&1 || fail "minisign -G failed"
key_id=$(sed -n '1s/^untrusted comment: minisign public key //p' "$sg/line.pub")
# A small image: 640 bytes of data records, then the end record.
python3 - "$sg/fw.h86" << 'HEX'
import sys
with open(sys.argv[1], "w", newline="") as f:
    for a in range(0, 640, 16):
        rec = bytes([16, a >> 8, a & 255, 0]) + bytes(range(16))
        f.write(":%s%02X\r\n" % (rec.hex().upper(), -sum(rec) & 255))
    f.write(":00000001FF\r\n")
HEX
for name in changed other cut unsigned; do cp "$sg/fw.h86" "$sg/$name.h86"; done
minisign -S -s "$sg/line.key" -m "$sg/fw.h86" -t "release 4.2" > /dev/null 2>&1 || fail "minisign -S failed"
cp "$sg/fw.h86.minisig" "$sg/changed.h86.minisig"; printf '1' | dd of="$sg/changed.h86" bs=1 seek=30 conv=notrunc 2> /dev/null
minisign -S -s "$sg/other.key" -m "$sg/other.h86" > /dev/null 2>&1 || fail "minisign -S failed"
head -c 100 "$sg/fw.h86.minisig" > "$sg/cut.h86.minisig"
"$sim" --no-pacing --link "$sg/unit8" > /dev/null 2> "$sg/sim8.err" &
pids+=($!)
wait_for "$sg/unit8"
ln -sfn "$sg/unit8" "$dosdevices/com8"
(cd "$sg" && wine "$exe" upload fw.h86 --port COM8 --require-signature line.pub --json > fw.json 2> fw.err) \
  || { cat "$sg/fw.err"; fail "signed image: not flashed"; }
grep -q "\"signature_checked\":true,\"signature_key_id\":\"$key_id\",\"signature_trusted_comment\":\"release 4.2\"" "$sg/fw.json" \
  || { cat "$sg/fw.json"; fail "signed image: the record does not say the signature was checked"; }
for name in changed other cut unsigned; do
  rc=0
  (cd "$sg" && wine "$exe" upload "$name.h86" --port COM9 --require-signature line.pub --json > "$name.json" 2> "$name.err") || rc=$?
  [ "$rc" -eq 2 ] || { cat "$sg/$name.err"; fail "$name: exit status $rc, expected 2"; }
  grep -q '"result":"refused"' "$sg/$name.json" || { cat "$sg/$name.json"; fail "$name: not refused"; }
  sed -n 's/^error: /  /p' "$sg/$name.err"
done
python3 "$src/tests/e2e/lib/check_records.py" "$src/docs/record.schema.json" "$sg" || fail "a record breaks the schema"
echo "signatures: the signed image flashed, the four others refused before the port"

step "9. records push through WinHTTP"
mkdir "$work/fw"
python3 "$src/tests/e2e/lib/record_receiver.py" "$work/fw" & pids+=($!)
wait_for "$work/fw/port"
url="http://127.0.0.1:$(cat "$work/fw/port")/records"
cp "$work/st/units.jsonl" "$work/fw/units.jsonl"
echo 500 > "$work/fw/plan"
rc=0
(cd "$work/fw" && wine "$exe" records push units.jsonl --to "$url" > out1.txt 2>&1) || rc=$?
[ "$rc" -eq 1 ] && grep -q "2 still waiting (the receiver answered HTTP 500)" "$work/fw/out1.txt" ||
  { cat "$work/fw/out1.txt"; fail "records push to a failing receiver: status $rc"; }
(cd "$work/fw" && wine "$exe" records push units.jsonl --to "$url" > out2.txt 2>&1) ||
  { cat "$work/fw/out2.txt"; fail "records push: not delivered"; }
[ "$(grep -c . "$work/fw/records.jsonl")" -eq 2 ] || fail "records push: the receiver does not keep the two records once each"
echo "records push: delivered through WinHTTP after a failed try"
echo "PASS"
