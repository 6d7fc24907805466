#!/usr/bin/env bash
# Where the command line takes its paths from and what it leaves alone, over real
# pseudo-terminals:
# 1. --port ./unit is taken against the directory the command was started in (the file chooser
#    opens elsewhere), and so is -p unit, a bare name of a file there; a device path leaves
#    commsUP.txt alone;
# 2. the window's remembered directory (TVUflash.set) is neither written nor changed;
# 3. a relative TVUFLASH_DATA_DIR is taken against the start directory: the factory run's files
#    and the capture log land there, not below the chooser's directory;
# 4. a commsUP.txt that cannot be written is reported once and the upload still succeeds;
# 5. a missing or unusable HOME: convert works, its files beside the input; a ports file in the
#    directory such an account starts in is not read (it could be anyone's);
# 6. a ports file in a settings folder other users may write in is not read, and says so.
# Usage: paths_and_settings.sh TVUFLASH TVUFLASH_SIM
set -uo pipefail
tvuflash=$1 sim=$2
work=$(mktemp -d)
chmod 755 "$work"
# The file chooser opens in the home directory: a different one from where the commands start.
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/xdg-data"
unset TVUFLASH_DATA_DIR
mkdir -p "$HOME" "$work/start"
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null; wait "$p" 2>/dev/null; done; check_records_and_remove "$work"; }
trap cleanup EXIT
. "$(dirname "$0")/lib/common.sh" || exit 1
run_named() {  # run_named NAME WANT COMMAND...
  local name=$1 want=$2; shift 2
  (cd "$work/start" && "$@") > "$work/$name.out" 2>&1
  local got=$?
  [ "$got" -eq "$want" ] || { cat "$work/$name.out"; fail "$name: exit status $got, expected $want"; }
}
start_sim() {  # start_sim LINK [OPTIONS...]: a virtual unit whose device is reached through LINK
  local link=$1; shift
  "$sim" --link "$link" --no-pacing "$@" > /dev/null 2>&1 & pids+=($!)
  for _ in $(seq 100); do [ -e "$link" ] && return 0; sleep 0.1; done
  fail "the virtual unit did not start"
}
{ for a in 0 16 32 48 64 80 96 112 128; do record 0 "$a" 00112233445566778899AABBCCDDEEFF; done
  record 1 0 ""; } > "$work/start/small.h86"

# --- 1. a relative device path; commsUP.txt left alone --------------------------------------
mkdir "$work/start/d1"
printf '3,38400\r\n' > "$work/start/d1/commsUP.txt"
start_sim "$work/start/unit"
run_named relport 0 "$tvuflash" upload small.h86 --port ./unit --data-dir d1
grep -q "^Software Upload complete$" "$work/relport.out" || { cat "$work/relport.out"; fail "relative port: no completion"; }
[ "$(cat "$work/start/d1/commsUP.txt")" = $'3,38400\r' ] || fail "a device path changed commsUP.txt"
[ ! -e "$HOME/unit" ] || fail "unexpected file in the home directory"
start_sim "$work/start/unit2"
run_named bareport 0 "$tvuflash" upload small.h86 -p unit2 --data-dir d1
grep -q "^Software Upload complete$" "$work/bareport.out" || { cat "$work/bareport.out"; fail "-p unit: no completion"; }

# --- 2. TVUflash.set is not the command line's --------------------------------------------
[ ! -e "$XDG_CONFIG_HOME/tvuflash/TVUflash.set" ] || fail "upload wrote TVUflash.set"
mkdir -p "$XDG_CONFIG_HOME/tvuflash" "$work/remembered"
printf '%s\r\n' "$work/remembered" > "$XDG_CONFIG_HOME/tvuflash/TVUflash.set"
cp "$XDG_CONFIG_HOME/tvuflash/TVUflash.set" "$work/set.before"
touch -d '2020-01-01' "$XDG_CONFIG_HOME/tvuflash/TVUflash.set"
run_named convert 0 "$tvuflash" convert small.h86 --data-dir d1
cmp -s "$work/set.before" "$XDG_CONFIG_HOME/tvuflash/TVUflash.set" || fail "convert changed TVUflash.set"
[ "$(stat -c %Y "$XDG_CONFIG_HOME/tvuflash/TVUflash.set")" = "$(date -d 2020-01-01 +%s)" ] \
  || fail "convert rewrote TVUflash.set"

# --- 3. a relative TVUFLASH_DATA_DIR ------------------------------------------------------
mkdir "$work/start/rel"
run_named reldata 0 env TVUFLASH_DATA_DIR=rel "$tvuflash" factory --simulate --sim-no-pacing --yes --capture
grep -q "^Capture log: $work/start/rel/Capture.txt$" "$work/reldata.out" || { cat "$work/reldata.out"; fail "capture log not in the start directory's rel/"; }
grep -q "\[start\]" "$work/start/rel/Capture.txt" || fail "no capture log in rel/"
[ ! -e "$work/remembered/rel" ] && [ ! -e "$HOME/rel" ] || fail "data directory taken below the chooser's directory"

# --- 4. commsUP.txt that cannot be written: reported once, the upload succeeds --------------
# A data directory the user cannot write to. Root writes anywhere, so as root both the unit and
# the command run as nobody.
as_user=()
if [ "$(id -u)" -eq 0 ]; then
  command -v setpriv > /dev/null && id nobody > /dev/null 2>&1 || fail "running as root without setpriv or nobody"
  as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
fi
mkdir -p "$work/start/d4" "$work/u4"
cp "$work/start/small.h86" "$work/u4/"
# Sticky: the unit's link, which nobody makes there, is one no other user could replace.
chmod 1777 "$work/u4"
chmod 555 "$work/start/d4"
chmod -R a+rX "$HOME" "$XDG_CONFIG_HOME"
"${as_user[@]}" "$sim" --link "$work/u4/unit" --no-pacing > /dev/null 2>&1 & pids+=($!)
for _ in $(seq 100); do [ -e "$work/u4/unit" ] && break; sleep 0.1; done
run_named noport_file 0 "${as_user[@]}" env TVUFLASH_COM2="$work/u4/unit" "$tvuflash" upload "$work/u4/small.h86" --port COM2 --data-dir d4
grep -q "^Port is open on Com 2 at 38400 baud$" "$work/noport_file.out" || { cat "$work/noport_file.out"; fail "the port report was replaced"; }
grep -q "^Software Upload complete$" "$work/noport_file.out" || { cat "$work/noport_file.out"; fail "no completion with an unwritable commsUP.txt"; }
[ "$(grep -c "^warning: .*commsUP.txt" "$work/noport_file.out")" -eq 1 ] || { cat "$work/noport_file.out"; fail "the failed write is not reported once"; }
if grep -q "^error:" "$work/noport_file.out"; then cat "$work/noport_file.out"; fail "reported as an error"; fi

# --- 5. HOME missing or unusable ------------------------------------------------------------
run_named nohome 0 env HOME=/nonexistent "$tvuflash" convert small.h86
[ -s "$work/start/small.TVU" ] || fail "HOME=/nonexistent: no block file"
rm -f "$work/start/small.TVU" "$work/start/small.BIN"
run_named unsethome 0 env -u HOME "$tvuflash" convert small.h86
if [ "$(id -u)" -eq 0 ] && command -v setpriv > /dev/null && id nobody > /dev/null 2>&1; then
  # Debian's nobody: home /nonexistent in its account entry too. Its files go where it started.
  mkdir "$work/nobody" && cp "$work/start/small.h86" "$work/nobody/" && chmod -R a+rwX "$work/nobody"
  (cd "$work/nobody" && setpriv --reuid=nobody --regid=nogroup --clear-groups \
     env -u XDG_CONFIG_HOME -u XDG_DATA_HOME HOME=/nonexistent "$tvuflash" convert small.h86) > "$work/nobody.out" 2>&1
  rc=$?
  [ "$rc" -eq 0 ] || { cat "$work/nobody.out"; fail "nobody: exit status $rc"; }
  [ -s "$work/nobody/small.TVU" ] || fail "nobody: no block file"
  # Another user's ports file where nobody starts: COM1 stays the default device.
  printf 'COM1=%s\n' "$work/planted-device" > "$work/nobody/ports"
  (cd "$work/nobody" && setpriv --reuid=nobody --regid=nogroup --clear-groups \
     env -u XDG_CONFIG_HOME -u XDG_DATA_HOME -u TVUFLASH_COM1 HOME=/nonexistent "$tvuflash" ports) > "$work/nobody-ports.out" 2>&1
  grep -q "planted-device" "$work/nobody-ports.out" && { cat "$work/nobody-ports.out"; fail "nobody: the ports file of the start directory was read"; }
  grep -q "^Settings directory (ports, TVUflash.set): none" "$work/nobody-ports.out" \
    || { cat "$work/nobody-ports.out"; fail "nobody: a settings directory without a home"; }
fi

# --- 6. a settings folder others may write in ---------------------------------------------------
mkdir -p "$work/opencfg/tvuflash" && chmod 777 "$work/opencfg/tvuflash"
printf 'COM1=%s\n' "$work/planted-device" > "$work/opencfg/tvuflash/ports"
run_named openports 0 env -u TVUFLASH_COM1 XDG_CONFIG_HOME="$work/opencfg" "$tvuflash" ports
grep -q "COM1.*planted-device" "$work/openports.out" && { cat "$work/openports.out"; fail "a ports file others may change was read"; }
grep -q "other users may write in this folder.*the file is not read" "$work/openports.out" \
  || { cat "$work/openports.out"; fail "the unread ports file is not reported"; }
echo "PASS"
