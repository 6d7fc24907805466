#!/usr/bin/env bash
# The Win32 window (tvuflash-gui.exe's view) under Wine on a virtual X display, against the Linux
# build's virtual unit:
#  1. tvuflash-gui.exe needs no DLL beyond the system's own (the sockets library is one: libgcrypt's
#     static libgpg-error uses it), and answers --version;
#  2. the window test program (tests/windows/window_test.cpp) drives the window through window messages:
#     an upload over COM3, linked to a tvuflash-sim pseudo-terminal, ends "Checksums match"
#     and the unit's flash equals the image; the close confirmation during an upload (COM4);
#     a port that does not open (COM9, linked to nothing); the device named beside the port box;
#     a line lost in the block transfer (COM5, down for good): the wait is shown with its Stop,
#     and Stop ends the run as a lost line; a line back after 2 s (COM6): the upload goes on and
#     the checksums match; COM12 (a port above COM9, listed by the system) for an upload of a
#     file the chooser is walked to through Documents\Jürgen\固件; mouse clicks (xdotool, the X
#     server's own pointer) on the port and rate boxes' lists; with --require-signature an input
#     without its minisign signature refused in the file line and a signed one taken (COM7);
#  3. the window at 144 dpi: its places and fonts half as large again.
# Usage: wine_window_checks.sh WINDOWS_BUILD_DIR LINUX_BUILD_DIR [PICTURE_DIR]
#   PICTURE_DIR: where the pictures of the main states go as PNG files (needs ImageMagick).
set -euo pipefail
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1600x1200x24" "$0" "$@"
fi
win=$(cd "$1" && pwd) linux=$(cd "$2" && pwd)
pictures=${3:+$(mkdir -p "$3" && cd "$3" && pwd)}
gui="$win/win32/tvuflash-gui.exe"
tests="$win/tests/windows/win32_window_tests.exe"
sim="$linux/sim/tvuflash-sim"
work=$(mktemp -d)
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
pids=()
cleanup() {
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; done
  wineserver -k > /dev/null 2>&1 || true
  wineserver -w > /dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
step() { echo "--- $* ($(date +%T))"; }
wait_for() { for _ in $(seq 100); do [ -e "$1" ] && return 0; sleep 0.1; done; fail "no $1"; }

step "1. the window program's DLLs and --version"
dlls=$(x86_64-w64-mingw32-objdump -p "$gui" | sed -n 's/^\s*DLL Name: //p' | tr 'A-Z' 'a-z' | sort -u | tr '\n' ' ')
echo "tvuflash-gui.exe imports: $dlls"
for d in $dlls; do
  case "$d" in kernel32.dll|advapi32.dll|msvcrt.dll|user32.dll|gdi32.dll|comctl32.dll|comdlg32.dll|shell32.dll|ws2_32.dll) ;;
    *) fail "tvuflash-gui.exe needs $d" ;; esac
done
wine wineboot --init > /dev/null 2>&1
wineserver -w
dosdevices="$WINEPREFIX/dosdevices"
# A new prefix maps COM ports to the host's serial devices (COM1 to its console): none is ours.
find "$dosdevices" -maxdepth 1 -iname 'com*' -exec rm -f {} +
version=$(wine "$gui" --version 2>&1 | tr -d '\r')
echo "$version"
[[ "$version" == "tvuflash-gui "* ]] || fail "tvuflash-gui.exe --version said: $version"

step "2. the window driven through window messages"
mkdir "$work/up" "$work/close" "$work/lost" "$work/relink" "$work/walk" "$work/clicks" "$work/signed"
cp "$linux/samples/demo-firmware.h86" "$work/up/fw.h86"
"$sim" --no-pacing --link "$work/up/unit" --dump-flash "$work/up/flash.bin" > "$work/up/sim.out" 2> "$work/up/sim.err" &
up_sim=$!; pids+=($up_sim)
"$sim" --no-pacing --link "$work/close/unit" > "$work/close/sim.out" 2> "$work/close/sim.err" &
pids+=($!)
"$sim" --no-pacing --link "$work/lost/unit" --relink-after-block 40 --relink-gap 3600 > "$work/lost/sim.out" 2> "$work/lost/sim.err" &
pids+=($!)
"$sim" --no-pacing --link "$work/relink/unit" --relink-after-block 40 --relink-gap 2 --dump-flash "$work/relink/flash.bin" \
  > "$work/relink/sim.out" 2> "$work/relink/sim.err" &
relink_sim=$!; pids+=($relink_sim)
"$sim" --no-pacing --link "$work/walk/unit" --dump-flash "$work/walk/flash.bin" > "$work/walk/sim.out" 2> "$work/walk/sim.err" &
walk_sim=$!; pids+=($walk_sim)
"$sim" --no-pacing --link "$work/signed/unit" > "$work/signed/sim.out" 2> "$work/signed/sim.err" &
pids+=($!)
# A line's key, and the firmware without and with its signature.
minisign -G -W -p "$work/signed/line.pub" -s "$work/signed/line.key" > /dev/null 2>&1 || fail "minisign -G failed"
cp "$linux/samples/demo-firmware.h86" "$work/signed/unsigned.h86"
cp "$linux/samples/demo-firmware.h86" "$work/signed/released.h86"
minisign -S -s "$work/signed/line.key" -m "$work/signed/released.h86" > /dev/null 2>&1 || fail "minisign -S failed"
for unit in up close lost relink walk signed; do wait_for "$work/$unit/unit"; done
ln -sfn "$work/up/unit" "$dosdevices/com3"
ln -sfn "$work/close/unit" "$dosdevices/com4"
ln -sfn "$work/lost/unit" "$dosdevices/com5"
ln -sfn "$work/relink/unit" "$dosdevices/com6"
ln -sfn "$work/signed/unit" "$dosdevices/com7"
# COM12 as a port the system lists (the registry's SERIALCOMM map), as a USB adapter's would be:
# Wine's mount manager links and lists it when the prefix starts next.
wine reg add 'HKLM\Software\Wine\Ports' /v COM12 /d "$work/walk/unit" /f > /dev/null 2>&1
wineserver -w
# The command line's listing has it too, in the map after COM1 .. COM9.
ports=$(wine "$win/cli/tvuflash.exe" ports 2> /dev/null | tr -d '\r')
echo "$ports" | sed -n '/^COM port map:/,$p' | grep -q '^  COM12 ' || { echo "$ports"; fail "tvuflash ports does not list COM12 in the map"; }
echo "tvuflash ports: COM12 in the map"
# The test asks for a click by a file "N.ask" holding the screen point; it is clicked here with
# the X server's pointer, and answered by "N.done".
(
  while :; do
    for ask in "$work"/clicks/*.ask; do
      [ -e "$ask" ] || continue
      read -r x y < "$ask"
      xdotool mousemove --sync "$x" "$y" click 1
      mv "$ask" "${ask%.ask}.done"
    done
    sleep 0.05
  done
) &
pids+=($!)
[ ! -e "$dosdevices/com9" ] || fail "COM9 is mapped"
picture_dir=""
if [ -n "$pictures" ]; then mkdir "$work/pictures"; picture_dir=$(winepath -w "$work/pictures"); fi
TVU_TEST_UNIT_COM=3 TVU_TEST_CLOSE_COM=4 TVU_TEST_MISSING_COM=9 TVU_TEST_LOST_COM=5 TVU_TEST_RELINK_COM=6 TVU_TEST_WALK_COM=12 TVU_TEST_SIGNED_COM=7 \
  TVU_TEST_SIGNATURE_KEY="$(winepath -w "$work/signed/line.pub")" TVU_TEST_UNSIGNED_FIRMWARE="$(winepath -w "$work/signed/unsigned.h86")" \
  TVU_TEST_SIGNED_FIRMWARE="$(winepath -w "$work/signed/released.h86")" TVU_TEST_CLICKS="$(winepath -w "$work/clicks")" TVU_TEST_FIRMWARE="$(winepath -w "$work/up/fw.h86")" \
  TVU_TEST_PICTURES="$picture_dir" GTEST_FILTER='-*Dpi*' wine "$tests" > "$work/tests.txt" 2>&1 || { cat "$work/tests.txt"; fail "window tests"; }
grep -a -E '^\[  (PASSED|FAILED|SKIPPED)|^\[       OK' "$work/tests.txt"
! grep -a -q 'SKIPPED' "$work/tests.txt" || fail "window tests were skipped"
step "3. the window at 144 dpi"
wineserver -w
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f > /dev/null 2>&1
wineserver -w
TVU_TEST_DPI=144 GTEST_FILTER='*Dpi*' TVU_TEST_PICTURES="$picture_dir" wine "$tests" > "$work/dpi.txt" 2>&1 \
  || { cat "$work/dpi.txt"; fail "the window at 144 dpi"; }
grep -a -E '^\[  (PASSED|FAILED|SKIPPED)|^\[       OK' "$work/dpi.txt"
! grep -a -q 'SKIPPED' "$work/dpi.txt" || fail "the DPI test was skipped"

kill -INT "$up_sim"; wait "$up_sim" || true
blocks=$(sed -n 's/.* \([0-9]*\) blocks accepted.*/\1/p' "$work/up/sim.err" | tail -1)
[ "${blocks:-0}" -ge 2000 ] || fail "the unit accepted ${blocks:-no} blocks"
cmp "$work/up/flash.bin" "$work/up/fw.BIN" || fail "the unit's flash differs from the image"
echo "window upload: $blocks blocks, the unit's flash equals the image"
kill -INT "$relink_sim"; wait "$relink_sim" || true
grep -q "block 40 arrived: the line drops for" "$work/relink/sim.err" || fail "the relinking unit's line did not drop"
cmp "$work/relink/flash.bin" "$work/up/fw.BIN" || fail "the relinked unit's flash differs from the image"
echo "window upload over a line that came back: the unit's flash equals the image"
kill -INT "$walk_sim"; wait "$walk_sim" || true
cmp "$work/walk/flash.bin" "$work/up/fw.BIN" || fail "the unit on COM12 got another flash than the image"
echo "window upload over COM12 of a file in Documents\Jürgen\固件: the unit's flash equals the image"

if [ -n "$pictures" ]; then
  for bmp in "$work"/pictures/*.bmp; do
    convert "$bmp" -strip "$pictures/windows-$(basename "$bmp" .bmp).png"
  done
  ls "$pictures"
fi
echo "PASS"
