#!/usr/bin/env bash
# Files another local user can steer, with the built programs over pseudo-terminals. The data
# directory is a folder others share (TVUFLASH_DATA_DIR in a sticky folder all may write in):
# 1. a link planted as Capture.txt: the capture is refused and the file it names left alone;
# 2. a link planted as commsUP.txt: the port is not remembered through it, the upload succeeds;
# 3. a station whose per-port folder another user made first, or a file holds its place, or whose
#    data directory all may write in without the sticky bit: refused before any unit (status 2);
# 4. a factory upload in a data directory all may write in: its reserved files are never made;
# 5. -o in a folder all may write in (sticky or not), through a link another user planted in the
#    shared folder (into a folder only root may enter), or in another user's folder: refused;
# 6. --port through another user's link in the shared folder: not opened, the link named.
# Another user's folder needs root (it is given to nobody); without root that case is skipped.
# Usage: planted_files.sh TVUFLASH TVUFLASH_SIM
set -uo pipefail
tvuflash=$1 sim=$2
work=$(mktemp -d)
chmod 755 "$work"
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/xdg-data"
mkdir -p "$HOME" "$work/shared"
chmod 1777 "$work/shared"
export TVUFLASH_DATA_DIR="$work/shared"
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null; wait "$p" 2>/dev/null; done; check_records_and_remove "$work"; }
trap cleanup EXIT
. "$(dirname "$0")/lib/common.sh" || exit 1
run_named() {  # run_named NAME COMMAND...: the exit status goes to $rc
  local name=$1; shift
  (cd "$work" && "$@") > "$work/$name.out" 2>&1
  rc=$?
}
printf ':10000000000102030405060708090A0B0C0D0E0F78\r\n:00000001FF\r\n' > "$work/small.h86"
printf 'the victim\n' > "$work/victim"

# --- 1. Capture.txt a link to the victim's file ------------------------------------------------
ln -s "$work/victim" "$work/shared/Capture.txt"
run_named capture "$tvuflash" upload small.h86 --simulate --sim-no-pacing --capture
[ "$rc" -ne 0 ] || { cat "$work/capture.out"; fail "capture through a planted link: exit status 0"; }
grep -q "Capture.txt: .*symbolic link" "$work/capture.out" || { cat "$work/capture.out"; fail "capture: the link is not named"; }
[ "$(cat "$work/victim")" = "the victim" ] || fail "the capture log was written through the link"
rm "$work/shared/Capture.txt"
# The user's own log in the same folder is used.
run_named own_capture "$tvuflash" upload small.h86 --simulate --sim-no-pacing --capture
[ "$rc" -eq 0 ] || { cat "$work/own_capture.out"; fail "own capture log in a sticky folder: exit status $rc"; }
grep -q "\[start\]" "$work/shared/Capture.txt" || fail "no capture log of the user's own"

# --- 2. commsUP.txt a link to the victim's file -------------------------------------------------
"$sim" --link "$work/unit" --no-pacing > /dev/null 2>&1 & pids+=($!)
for _ in $(seq 100); do [ -e "$work/unit" ] && break; sleep 0.1; done
ln -s "$work/victim" "$work/shared/commsUP.txt"
run_named comms env TVUFLASH_COM2="$work/unit" "$tvuflash" upload small.h86 --port COM2
[ "$rc" -eq 0 ] || { cat "$work/comms.out"; fail "commsUP.txt a link: exit status $rc"; }
grep -q "commsUP.txt: .*symbolic link" "$work/comms.out" || { cat "$work/comms.out"; fail "commsUP.txt: the link is not named"; }
[ "$(cat "$work/victim")" = "the victim" ] || fail "commsUP.txt was written through the link"
[ -L "$work/shared/commsUP.txt" ] || fail "the planted link was replaced"

# --- 3. the station's folders -------------------------------------------------------------------
if [ "$(id -u)" -eq 0 ] && id nobody > /dev/null 2>&1; then
  mkdir "$work/shared/sim1" && chown nobody "$work/shared/sim1"
  run_named station_planted "$tvuflash" station small.h86 --simulate 1 --sim-no-pacing --capture
  [ "$rc" -eq 2 ] || { cat "$work/station_planted.out"; fail "station in another user's per-port folder: exit status $rc"; }
  grep -q "sim1: the folder belongs to another user (nobody)" "$work/station_planted.out" \
    || { cat "$work/station_planted.out"; fail "station: the planted folder is not named"; }
  [ ! -e "$work/shared/sim1/Capture.txt" ] || fail "station: a capture log in the planted folder"
else
  echo "SKIP: another user's folder needs root and the user nobody"
fi
# A file where a port's folder would be: the folder and what is in its way are named.
mkdir "$work/taken" && : > "$work/taken/sim1"
run_named station_file "$tvuflash" station small.h86 --simulate 1 --sim-no-pacing --data-dir "$work/taken"
[ "$rc" -eq 2 ] || { cat "$work/station_file.out"; fail "station with a file in its port folder's place: exit status $rc"; }
grep -qF "error: cannot keep the port's state in $work/taken/sim1: a file of that name is in the way" \
  "$work/station_file.out" || { cat "$work/station_file.out"; fail "station: the file in the way is not named"; }
mkdir -m 777 "$work/open" && chmod 777 "$work/open"
run_named station_open "$tvuflash" station small.h86 --simulate 1 --sim-no-pacing --data-dir "$work/open"
[ "$rc" -eq 2 ] || { cat "$work/station_open.out"; fail "station in a folder all may write in: exit status $rc"; }
grep -q "open: other users may write in this folder" "$work/station_open.out" \
  || { cat "$work/station_open.out"; fail "station: the open folder is not named"; }

# --- 4. the factory's reserved files --------------------------------------------------------------
run_named factory "$tvuflash" factory --simulate --sim-no-pacing --yes --data-dir "$work/open"
[ "$rc" -ne 0 ] || { cat "$work/factory.out"; fail "factory in a folder all may write in: exit status 0"; }
grep -q "other users may write in this folder" "$work/factory.out" || { cat "$work/factory.out"; fail "factory: no reason given"; }
ls "$work/open" | grep -qi reserved && fail "factory: reserved files made in the open folder"
# --- 5. -o DIR in a shared folder -------------------------------------------------------------
# All may write in it, sticky or not: refused, nothing converted.
mkdir "$work/out-open" "$work/out-sticky" && chmod 777 "$work/out-open" && chmod 1777 "$work/out-sticky"
for dir in out-open out-sticky; do
  run_named "o-$dir" "$tvuflash" convert small.h86 -o "$work/$dir"
  [ "$rc" -eq 2 ] || { cat "$work/o-$dir.out"; fail "-o $dir: exit status $rc, expected 2"; }
  grep -q "$dir: other users may write in this folder" "$work/o-$dir.out" || { cat "$work/o-$dir.out"; fail "-o $dir: no reason"; }
  [ -z "$(ls -A "$work/$dir")" ] || fail "-o $dir: files written there"
done
if [ "$(id -u)" -eq 0 ] && id nobody > /dev/null 2>&1; then
  # A link another user planted in the shared folder, into a folder only root may enter.
  mkdir -m 700 "$work/root-only"
  ln -s "$work/root-only" "$work/shared/out" && chown -h nobody "$work/shared/out"
  run_named o_planted "$tvuflash" convert small.h86 -o "$work/shared/out"
  [ "$rc" -eq 2 ] || { cat "$work/o_planted.out"; fail "-o through a planted link: exit status $rc, expected 2"; }
  grep -q "shared/out: the folder is a symbolic link of another user's (nobody)" "$work/o_planted.out" \
    || { cat "$work/o_planted.out"; fail "-o: the planted link is not named"; }
  [ -z "$(ls -A "$work/root-only")" ] || fail "-o: files written through the planted link"
  # A folder of another user's.
  mkdir "$work/theirs" && chown nobody "$work/theirs"
  run_named o_theirs "$tvuflash" convert small.h86 -o "$work/theirs"
  [ "$rc" -eq 2 ] || { cat "$work/o_theirs.out"; fail "-o another user's folder: exit status $rc, expected 2"; }
  grep -q "theirs: the folder belongs to another user (nobody)" "$work/o_theirs.out" \
    || { cat "$work/o_theirs.out"; fail "-o: another user's folder is not named"; }

  # --- 6. --port shared/unit, another user's link to a terminal ---------------------------------
  # The program would switch the terminal behind it to raw mode and write to it: not opened.
  "$sim" --link "$work/unit2" --no-pacing > /dev/null 2>&1 & pids+=($!)
  for _ in $(seq 100); do [ -e "$work/unit2" ] && break; sleep 0.1; done
  ln -s "$work/unit2" "$work/shared/unit" && chown -h nobody "$work/shared/unit"
  run_named port_planted "$tvuflash" upload small.h86 --port "$work/shared/unit"
  [ "$rc" -ne 0 ] || { cat "$work/port_planted.out"; fail "--port through another user's link: exit status 0"; }
  grep -q "shared/unit: not opened: the symbolic link belongs to another user (nobody)" "$work/port_planted.out" \
    || { cat "$work/port_planted.out"; fail "--port: the planted link is not named"; }
  # The user's own link in the same sticky folder is opened.
  rm "$work/shared/unit" && ln -s "$work/unit2" "$work/shared/unit"
  run_named port_own "$tvuflash" upload small.h86 --port "$work/shared/unit"
  [ "$rc" -eq 0 ] || { cat "$work/port_own.out"; fail "--port through the user's own link: exit status $rc"; }
else
  echo "SKIP: a link and a folder of another user's need root and the user nobody"
fi
echo "PASS"
