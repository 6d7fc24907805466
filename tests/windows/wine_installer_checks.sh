#!/usr/bin/env bash
# The Windows installer (cpack -G NSIS) under Wine:
#  0. the ZIP and the installer's pages: the sample firmware in the ZIP; no Components page, the
#     licence in paragraphs, "Run TVUflash" on the finish page;
#  1. a silent install (/S) puts the programs, the help topics (Windows' own port help), the
#     sample firmware, the uninstaller and Start-menu entries (the window, the sample firmware)
#     under Program Files, in a Start-menu folder without the version;
#  2. the installed programs run: --version, a conversion (the same files as the Linux build's),
#     and an upload over COM5, linked to a tvuflash-sim pseudo-terminal, ending "Checksums
#     match"; an installed program keeps its files in the per-user data directory, never in
#     Program Files;
#  3. a silent uninstall (/S) leaves no file of ours behind (the user's own data stays).
# Usage: wine_installer_checks.sh WINDOWS_BUILD_DIR LINUX_BUILD_DIR   (after cpack -G NSIS there)
set -euo pipefail
win=$(cd "$1" && pwd) linux=$(cd "$2" && pwd)
setup=$(ls "$win"/tvuflash-*-setup.exe 2>/dev/null | head -1)
[ -n "$setup" ] || { echo "FAIL: no tvuflash-*-setup.exe in $win (cpack -G NSIS)" >&2; exit 1; }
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

wine wineboot --init > /dev/null 2>&1
wineserver -w
dosdevices="$WINEPREFIX/dosdevices"
# A new prefix maps COM ports to the host's serial devices (COM1 to its console): none is ours.
find "$dosdevices" -maxdepth 1 -iname 'com*' -exec rm -f {} +
drive_c="$WINEPREFIX/drive_c"
# What the prefix holds before: afterwards only the user's data and temporary files may be new.
(cd "$drive_c" && find . -type f | sort) > "$work/before.txt"

step "0. the ZIP and the installer's pages"
zip=$(ls "$win"/tvuflash-*-win64.zip 2>/dev/null | head -1)
[ -n "$zip" ] || fail "no tvuflash-*-win64.zip in $win (cpack -G ZIP)"
for f in tvuflash.exe tvuflash-gui.exe demo-firmware.h86 sample-firmware.cmd help/topic1.html; do
  unzip -l "$zip" | grep -q " $f\$" || fail "the ZIP has no $f"
done
nsi="$win/_CPack_Packages/win64/NSIS/project.nsi"
! grep -q "MUI_PAGE_COMPONENTS" "$nsi" || fail "the installer has a Components page"
grep -q "MUI_FINISHPAGE_RUN .*tvuflash-gui.exe" "$nsi" || fail "the finish page does not offer to run the window"
licence=$(sed -n 's/.*MUI_PAGE_LICENSE "\(.*\)"/\1/p' "$nsi")
[ "$(awk 'length > 200' "$licence" | wc -l)" -gt 0 ] || fail "the licence page's text is cut into short lines"
echo "ZIP with the sample; installer: no Components page, licence in paragraphs, Run on the finish page"

step "1. silent install of $(basename "$setup")"
wine "$setup" /S > /dev/null 2>&1
wineserver -w
dir="$drive_c/Program Files/TVUflash"
for f in tvuflash.exe tvuflash-gui.exe README.txt help/topic1.html help/topic9.html demo-firmware.h86 sample-firmware.cmd Uninstall.exe; do
  [ -f "$dir/$f" ] || fail "the install has no $f"
done
menu=$(find "$drive_c" -path '*Start Menu*' -iname 'TVUflash.lnk' | head -1)
[ -n "$menu" ] || fail "no Start-menu entry for the window"
[ "$(basename "$(dirname "$menu")")" = "TVUflash" ] || fail "the Start-menu folder is $(dirname "$menu")"
[ -f "$(dirname "$menu")/TVUflash sample firmware.lnk" ] || fail "no Start-menu entry for the sample firmware"
grep -q "Device Manager" "$dir/help/topic1.html" || fail "the help does not say where Windows shows the COM numbers"
! grep -q -E "dialout|/dev/tty|~/.config" "$dir/help/topic1.html" || fail "the Windows help speaks of Linux devices"
echo "installed in C:\\Program Files\\TVUflash; Start menu: ${menu#"$drive_c"/}"
grep -q -i 'Uninstall\\\\TVUflash' "$WINEPREFIX/system.reg" || fail "the install made no uninstall entry"

step "2. the installed programs"
exe="C:\\Program Files\\TVUflash\\tvuflash.exe"
for p in tvuflash tvuflash-gui; do
  v=$(wine "C:\\Program Files\\TVUflash\\$p.exe" --version 2> /dev/null | tr -d '\r')
  [[ "$v" == "$p "* ]] || fail "$p.exe --version said: $v"
  echo "$v"
done
# What the sample's Start-menu entry runs: the command line's look at the firmware, no unit needed.
sample=$(wine cmd /c "C:\\Program Files\\TVUflash\\sample-firmware.cmd" < /dev/null 2> /dev/null | tr -d '\r')
echo "$sample" | grep -q -i "block" || { echo "$sample"; fail "the sample entry showed nothing of the firmware"; }
echo "the sample's entry: $(echo "$sample" | grep -i -m1 block)"
mkdir "$work/conv" "$work/lin"
cp "$linux/samples/demo-firmware.h86" "$work/conv/fw.h86"
cp "$linux/samples/demo-firmware.h86" "$work/lin/fw.h86"
(cd "$work/conv" && wine "$exe" convert fw.h86 > out.txt 2>&1) || { cat "$work/conv/out.txt"; fail "convert"; }
(cd "$work/lin" && "$linux/cli/tvuflash" convert fw.h86 --data-dir . > out.txt 2>&1) || fail "Linux convert"
for ext in BIN TVU; do cmp "$work/conv/fw.$ext" "$work/lin/fw.$ext" || fail "fw.$ext differs from the Linux build's"; done
echo "convert: the same .BIN and .TVU as the Linux build"
"$sim" --no-pacing --link "$work/unit" --dump-flash "$work/flash.bin" > "$work/sim.out" 2> "$work/sim.err" &
sim_pid=$!; pids+=($sim_pid)
wait_for "$work/unit"
ln -sfn "$work/unit" "$dosdevices/com5"
(cd "$work/conv" && wine "$exe" upload fw.TVU --port COM5 --fast > up.txt 2>&1) || { cat "$work/conv/up.txt"; fail "upload"; }
grep -q "^Checksums match, Upload successful" "$work/conv/up.txt" || { cat "$work/conv/up.txt"; fail "upload: no success line"; }
kill -INT "$sim_pid"; wait "$sim_pid" || true
cmp "$work/flash.bin" "$work/conv/fw.BIN" || fail "the unit's flash differs from the image"
echo "upload: Checksums match, the unit's flash equals the image"
[ ! -e "$dir/commsUP.txt" ] || fail "the installed program wrote commsUP.txt into Program Files"
remembered=$(find "$drive_c/users" -path '*AppData/Local/TVUflash/commsUP.txt' | head -1)
[ -n "$remembered" ] || fail "the installed program remembered its port nowhere in the per-user data directory"
echo "the port is remembered in ${remembered#"$drive_c"/}"

step "3. silent uninstall"
wine "C:\\Program Files\\TVUflash\\Uninstall.exe" /S > /dev/null 2>&1
wineserver -w
[ ! -e "$dir" ] || { find "$dir"; fail "the uninstall left $dir"; }
(cd "$drive_c" && find . -type f | sort) > "$work/after.txt"
left=$(comm -13 "$work/before.txt" "$work/after.txt" | grep -v -E '/AppData/Local/TVUflash/|/(Temp|temp)/' || true)
[ -z "$left" ] || fail "the uninstall left: $left"
! grep -q -i 'tvuflash' "$WINEPREFIX/system.reg" || fail "the uninstall left registry entries"
echo "nothing of ours is left (the user's data stays: ${remembered#"$drive_c"/})"
echo "PASS"
