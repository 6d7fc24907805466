#!/usr/bin/env bash
# The Win32 window's station view (tvuflash-gui.exe --station PROFILE) under Wine, in a Wine
# desktop on a virtual X display, driven with real key presses (xdotool) against the Linux
# build's virtual units on COM ports of the prefix:
#  1. a station of 4: COM3 and COM4 good units, COM5 a unit behind a bad cable (every 8th block
#     arrives damaged), COM6 a unit whose flash checksum comes back wrong; 3 units a port.
#     F5 starts; the tiles end green (COM3, COM4), red (COM6) and amber (COM5, flagged for its
#     cable); 12 records that validate, 9 successes, COM6's 3 failed; the unit's flash equals
#     the image;
#  2. closing during a run (Alt+F4, then Yes): every unit in progress gets a `stopped` record;
#  3. 16 ports, mid-run (a picture); F8 stops the focused tile's port, the arrow keys move the
#     focus; F6 stops the rest;
#  4. production mode (a locked profile): Ctrl+O opens no chooser, F5 runs its 4 units; its picture;
#  5. the station from the main window's system menu (Alt+Space, T, the chooser): the locked
#     profile is not locked there (Ctrl+O offers another), its units run, the main window stays;
#  6. refused profiles (an unknown key, virtual units, a signature rule): the error box, the
#     reason with the file and line on the error stream, status 2, no record;
#  7. serial numbers typed as a scanner types them into the focused tile's field: one the
#     pattern refuses is asked for again, the records carry the ones taken.
# Usage: wine_station_checks.sh WINDOWS_BUILD_DIR LINUX_BUILD_DIR [PICTURE_DIR]
#   PICTURE_DIR: where windows-station-4.png, -16.png and -production.png go.
set -euo pipefail
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1366x768x24" "$0" "$@"
fi
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
win=$(cd "$1" && pwd) linux=$(cd "$2" && pwd)
pictures=${3:+$(mkdir -p "$3" && cd "$3" && pwd)}
gui="$win/win32/tvuflash-gui.exe"
sim="$linux/sim/tvuflash-sim"
work=$(mktemp -d)
export WINEPREFIX="$work/prefix" WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml=,winemenubuilder.exe=d"
pids=()
gui_pid=""
cleanup() {
  [ -z "$gui_pid" ] || kill "$gui_pid" 2>/dev/null || true
  for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; wait "$p" 2>/dev/null || true; done
  wineserver -k > /dev/null 2>&1 || true
  wineserver -w > /dev/null 2>&1 || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
step() { echo "--- $* ($(date +%T))"; }
wait_for() { for _ in $(seq 100); do [ -e "$1" ] && return 0; sleep 0.1; done; fail "no $1"; }
# Waits until the command succeeds (at most $1 seconds: a hang fails the check, not the machine).
wait_until() {
  local limit=$1; shift
  for _ in $(seq $((limit * 10))); do "$@" && return 0; sleep 0.1; done
  return 1
}
records() { local n=0; [ ! -f "$1" ] || n=$(grep -c '^{' "$1" || true); echo "${n:-0}"; }
has_records() { [ "$(records "$1")" -ge "$2" ]; }

wine wineboot --init > /dev/null 2>&1
wineserver -w
dosdevices="$WINEPREFIX/dosdevices"
# A new prefix maps COM ports to the host's serial devices (COM1 to its console): none is ours.
wine reg add 'HKLM\Software\Wine\Ports' /v COM1 /d "" /f > /dev/null 2>&1
wineserver -w
find "$dosdevices" -maxdepth 1 -iname 'com*' -exec rm -f {} +
# One server for the whole check, its own output nowhere (the programs started later would hand
# it theirs).
wineserver -p > /dev/null 2>&1
cp "$linux/samples/demo-firmware.h86" "$work/fw.h86"
sha=$(sha256sum "$work/fw.h86" | cut -d' ' -f1)

# Virtual units on COM ports: start_unit DIR COM SIM-OPTIONS...
start_unit() {
  local dir=$1 com=$2; shift 2
  mkdir -p "$dir"
  "$sim" --link "$dir/unit" --dump-flash "$dir/flash.bin" "$@" > "$dir/sim.out" 2> "$dir/sim.err" &
  pids+=($!)
  echo $! > "$dir/pid"
  wait_for "$dir/unit"
  ln -sfn "$dir/unit" "$dosdevices/com$com"
}
# profile FILE NAME COUNT LOCKED PORTS...
profile() {
  local file=$1 name=$2 count=$3 locked=$4; shift 4
  local ports
  ports=$(printf '"COM%s",' "$@")
  cat > "$file" <<EOF
{
  "name": "$name",
  "image": "fw.h86",
  "image_sha256": "$sha",
  "ports": [${ports%,}],
  "fast": true,
  "count": $count,
  "record": "records.jsonl",
  "sounds": true,
  "locked": $locked
}
EOF
}
# Starts the window in a Wine desktop of the screen's size and gives that desktop the keyboard.
# open_station PROFILE: the station's data directory is data/ beside the profile.
open_station() {
  local data
  data="$(dirname "$1")/data"
  (cd "$work" && wine explorer /desktop=TVU,1366x768 "$gui" --station "$(winepath -w "$1")" --data-dir "$(winepath -w "$data")" \
    > "$work/gui.out" 2>&1) &
  gui_pid=$!
  wait_until 60 xdotool search --name 'TVUflash station' > /dev/null || { cat "$work/gui.out"; fail "no station window"; }
  local desktop
  desktop=$(xdotool search --name 'TVU - Wine desktop' | head -1)
  xdotool windowfocus --sync "$desktop" 2>/dev/null || xdotool windowfocus "$desktop"
  sleep 1
}
# Keys as an operator presses them, to the window that has the focus.
key() { xdotool key --delay 100 "$@"; }
closed() { ! xdotool search --name 'TVUflash station' > /dev/null 2>&1; }
close_station() {
  key alt+F4
  wait_until 30 closed || fail "the station window did not close"
  wait "$gui_pid" 2>/dev/null || true
  gui_pid=""
}
picture() {
  [ -n "$pictures" ] || return 0
  import -window root "$pictures/$1"
  echo "picture: $pictures/$1"
}
# The share of the screen in one colour (0 .. 1).
colour_share() {
  convert "$1" -fill black +opaque "$2" -fill white -opaque "$2" -format '%[fx:mean]' info:
}
# The working tiles' blue covers more than this share of the screen.
working() {
  import -window root "$work/now.png"
  awk "BEGIN { exit !($(colour_share "$work/now.png" 'rgb(25,90,205)') > $1) }"
}
check_records() { python3 "$root/tests/e2e/lib/check_records.py" "$root/docs/record.schema.json" "$1"; }
count_of() { python3 - "$1" "$2" <<'EOF'
import json, sys
path, want = sys.argv[1], sys.argv[2]
n = 0
for line in open(path):
    if not line.startswith("{"):
        continue
    r = json.loads(line)
    port, result = want.split("=")
    if (port == "*" or r["port"] == port) and (result == "*" or r["result"] == result):
        n += 1
print(n)
EOF
}

step "1. a station of 4: good units, a bad cable, a failing unit"
s4="$work/s4"
mkdir -p "$s4"
next=(--no-pacing --next-unit-after 0.3)
start_unit "$s4/com3" 3 "${next[@]}"
start_unit "$s4/com4" 4 "${next[@]}"
start_unit "$s4/com5" 5 "${next[@]}" --corrupt-every 8
start_unit "$s4/com6" 6 "${next[@]}" --wrong-flash-checksum
cp "$work/fw.h86" "$s4/fw.h86"
profile "$s4/line.json" "Line 3" 3 false 3 4 5 6
open_station "$s4/line.json"
key F5
wait_until 600 has_records "$s4/records.jsonl" 12 || { cat "$work/gui.out"; fail "$(records "$s4/records.jsonl") of 12 records"; }
sleep 1
shot="$work/s4.png"
import -window root "$shot"
[ -z "$pictures" ] || cp "$shot" "$pictures/windows-station-4.png"
check_records "$s4/records.jsonl"
[ "$(count_of "$s4/records.jsonl" '*=success')" = 9 ] || { cat "$s4/records.jsonl"; fail "not 9 successes"; }
[ "$(count_of "$s4/records.jsonl" 'COM6=checksums-different')" = 3 ] || { cat "$s4/records.jsonl"; fail "COM6's units did not fail"; }
grep -q '"program":"tvuflash-gui ' "$s4/records.jsonl" || fail "the records do not name the window"
# The tiles' bands: pass green, fail red, the flagged port amber.
for colour in 'rgb(0,150,60)' 'rgb(205,25,25)' 'rgb(240,165,0)'; do
  share=$(colour_share "$shot" "$colour")
  echo "screen in $colour: $share"
  awk "BEGIN { exit !($share > 0.01) }" || fail "no tile in $colour"
done
close_station
unit_pid=$(cat "$s4/com3/pid")
kill -INT "$unit_pid"
wait "$unit_pid" || true
cmp "$s4/com3/flash.bin" "$s4/data/fw.BIN" || fail "COM3's flash differs from the image"
echo "4 ports: 12 records (9 pass, COM6 3 failed), the tiles green, red and amber, COM3's flash equals the image"

step "2. closing during a run stops every port"
s2="$work/s2"
mkdir -p "$s2"
# Paced units: the run is long enough to be closed in the middle.
start_unit "$s2/com3" 3
start_unit "$s2/com4" 4
cp "$work/fw.h86" "$s2/fw.h86"
profile "$s2/line.json" "Line 3" 1 false 3 4
open_station "$s2/line.json"
key F5
wait_until 120 working 0.05 || fail "no tile is working"
key alt+F4
sleep 1
# The question's default is No: Enter would keep the run; Y answers Yes.
key y
wait_until 60 closed || fail "the window did not close on Yes"
wait "$gui_pid" 2>/dev/null || true
gui_pid=""
check_records "$s2/records.jsonl"
[ "$(count_of "$s2/records.jsonl" '*=stopped')" = 2 ] || { cat "$s2/records.jsonl"; fail "not a stopped record per port"; }
echo "closed during the run: a stopped record for each of the 2 units in progress"

step "3. 16 ports"
s16="$work/s16"
mkdir -p "$s16"
ports16=()
for com in $(seq 3 18); do
  start_unit "$s16/com$com" "$com"
  ports16+=("$com")
done
cp "$work/fw.h86" "$s16/fw.h86"
profile "$s16/line.json" "Line 4" 1 false "${ports16[@]}"
open_station "$s16/line.json"
key F5
wait_until 120 working 0.12 || fail "not every tile is working"
# The picture in the block transfer: the progress bars have begun to fill.
progress() {
  import -window root "$work/now.png"
  awk "BEGIN { exit !($(colour_share "$work/now.png" 'rgb(150,185,235)') > 0.003) }"
}
wait_until 120 progress || fail "the progress bars did not fill"
picture windows-station-16.png
# What the window costs while 16 ports run (said, not checked: it depends on the machine).
gui_proc=$(pgrep -n -f 'tvuflash-gui.exe --station' || true)
if [ -n "$gui_proc" ]; then
  ticks() { awk '{ print $14 + $15 }' "/proc/$gui_proc/stat"; }
  t0=$(ticks); sleep 5; t1=$(ticks)
  echo "the window's CPU while 16 ports send: $(( (t1 - t0) * 100 / $(getconf CLK_TCK) / 5 )) % of one core"
fi
# F8 stops the focused tile's port alone (COM3 has the focus first), the right arrow moves it on.
key F8
wait_until 60 has_records "$s16/records.jsonl" 1 || fail "F8 stopped no port"
key Right F8
wait_until 60 has_records "$s16/records.jsonl" 2 || fail "F8 stopped no second port"
[ "$(count_of "$s16/records.jsonl" 'COM3=stopped')" = 1 ] && [ "$(count_of "$s16/records.jsonl" 'COM4=stopped')" = 1 ] \
  || { cat "$s16/records.jsonl"; fail "F8 stopped other ports than COM3 and COM4"; }
working 0.10 || fail "the other ports stopped too"
key F6
wait_until 60 has_records "$s16/records.jsonl" 16 || fail "$(records "$s16/records.jsonl") of 16 records after Stop"
check_records "$s16/records.jsonl"
close_station
echo "16 ports: every port sent blocks; F8 stopped COM3, then COM4 alone; Stop gave 16 records"

step "4. production mode"
sp="$work/sp"
mkdir -p "$sp"
start_unit "$sp/com3" 3 "${next[@]}"
start_unit "$sp/com4" 4 "${next[@]}"
start_unit "$sp/com5" 5 "${next[@]}"
start_unit "$sp/com6" 6 "${next[@]}"
cp "$work/fw.h86" "$sp/demo-firmware.h86"
profile "$sp/line.json" "Line 3" 1 true 3 4 5 6
sed -i 's/"fw.h86"/"demo-firmware.h86"/' "$sp/line.json"
open_station "$sp/line.json"
key ctrl+o
sleep 1
# No chooser opens in production mode: the keys still reach the station.
key F5
wait_until 300 has_records "$sp/records.jsonl" 4 || fail "$(records "$sp/records.jsonl") of 4 records in production mode"
sleep 1
picture windows-station-production.png
check_records "$sp/records.jsonl"
close_station
echo "production mode: 4 records"

step "5. the station from the main window's system menu, a locked profile unlocked there"
s5="$work/s5"
mkdir -p "$s5"
start_unit "$s5/com3" 3 "${next[@]}"
start_unit "$s5/com4" 4 "${next[@]}"
cp "$work/fw.h86" "$s5/fw.h86"
profile "$s5/line.json" "Line 3" 1 true 3 4
gui_data="$work/gui-data"
(cd "$work" && wine explorer /desktop=TVU,1366x768 "$gui" --data-dir "$(winepath -w "$gui_data")" > "$work/gui.out" 2>&1) &
gui_pid=$!
wait_until 60 xdotool search --name 'FIRMWARE UPLOAD UTILITY' > /dev/null || { cat "$work/gui.out"; fail "no main window"; }
desktop=$(xdotool search --name 'TVU - Wine desktop' | head -1)
xdotool windowfocus --sync "$desktop" 2>/dev/null || xdotool windowfocus "$desktop"
sleep 1
key alt+space t
wait_until 30 xdotool search --name 'Open a station profile' > /dev/null || fail "the system menu opened no chooser"
sleep 1
xdotool type --delay 20 "$(winepath -w "$s5/line.json")"
key Return
wait_until 60 xdotool search --name 'TVUflash station' > /dev/null || fail "no station window from the menu"
sleep 1
# Not production mode here: Ctrl+O offers another profile.
key ctrl+o
wait_until 30 xdotool search --name 'Open a station profile' > /dev/null || fail "Ctrl+O opened no chooser"
key Escape
sleep 1
key F5
wait_until 300 has_records "$s5/records.jsonl" 2 || fail "$(records "$s5/records.jsonl") of 2 records from the menu's station"
check_records "$s5/records.jsonl"
key alt+F4
wait_until 30 bash -c "! xdotool search --name 'TVUflash station' > /dev/null 2>&1" || fail "the station window did not close"
xdotool search --name 'FIRMWARE UPLOAD UTILITY' > /dev/null || fail "closing the station closed the main window"
kill "$gui_pid" 2>/dev/null || true
wait "$gui_pid" 2>/dev/null || true
gui_pid=""
echo "the system menu's station: 2 records; the main window stays"

step "6. profiles that are refused, before any port opens"
# refused PROFILE TEXT: the error box, answered with Enter; the reason on the error stream, status 2.
refused() {
  local status=0
  (cd "$work" && wine "$gui" --station "$(winepath -w "$1")" > "$work/bad.out" 2> "$work/bad.err") &
  local bad_pid=$!
  wait_until 60 xdotool search --name 'Tarvine Flash Device Upload' > /dev/null || { cat "$work/bad.err"; fail "no error box for $1"; }
  xdotool windowfocus "$(xdotool search --name 'Tarvine Flash Device Upload' | head -1)" 2>/dev/null || true
  sleep 0.5
  key Return
  wait "$bad_pid" || status=$?
  tr -d '\r' < "$work/bad.err" | grep -qF "$2" || { cat "$work/bad.err"; fail "$1: the refusal does not say: $2"; }
  [ "$status" = 2 ] || fail "$1 ended with $status, not 2"
  echo "refused: $(tr -d '\r' < "$work/bad.err" | head -1)"
}
bad="$work/bad"
mkdir -p "$bad"
cp "$work/fw.h86" "$bad/fw.h86"
printf '{\n  "name": "Line 3",\n  "prots": ["COM3"]\n}\n' > "$bad/key.json"
refused "$bad/key.json" 'key.json:3: unknown key "prots"'
profile "$bad/sim.json" "Line 3" 1 false 3
sed -i 's/^  "ports": .*$/  "simulate": 4,/' "$bad/sim.json"
refused "$bad/sim.json" '"simulate"'
echo "+-----" > "$bad/key.pub"
profile "$bad/signed.json" "Line 3" 1 false 3
sed -i 's/^  "locked": false$/  "locked": false,\n  "require_signature": "key.pub"/' "$bad/signed.json"
refused "$bad/signed.json" 'does not check signatures'
[ ! -e "$bad/records.jsonl" ] || fail "a refused profile wrote records"
echo "refused profiles: unknown key (with its line), virtual units, a signature rule; status 2, no record"

step "7. serial numbers scanned into the tiles"
s7="$work/s7"
mkdir -p "$s7"
start_unit "$s7/com3" 3 "${next[@]}"
start_unit "$s7/com4" 4 "${next[@]}"
cp "$work/fw.h86" "$s7/fw.h86"
profile "$s7/line.json" "Line 3" 1 false 3 4
sed -i 's/^  "locked": false$/  "locked": false,\n  "serials": {"ask": true, "pattern": "SN[0-9]{4}"}/' "$s7/line.json"
open_station "$s7/line.json"
key F5
sleep 2
# A scanner types and ends with Enter; the first tile has the focus, then its field.
xdotool type --delay 30 'XX12'
key Return
sleep 1
xdotool type --delay 30 'SN0001'
key Return
sleep 1
key Tab
sleep 0.5
xdotool type --delay 30 'SN0002'
key Return
wait_until 300 has_records "$s7/records.jsonl" 2 || { import -window root "$work/s7.png"; fail "$(records "$s7/records.jsonl") of 2 records with serials"; }
check_records "$s7/records.jsonl"
serials=$(python3 -c '
import json, sys
print(" ".join(sorted(r["port"] + "=" + str(r["unit_serial"]) for r in map(json.loads, open(sys.argv[1])))))' "$s7/records.jsonl")
[ "$serials" = "COM3=SN0001 COM4=SN0002" ] || { cat "$s7/records.jsonl"; fail "the records carry $serials"; }
close_station
echo "serials: XX12 refused by the pattern and asked again; the records carry COM3=SN0001, COM4=SN0002"
echo "PASS"
