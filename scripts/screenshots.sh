#!/usr/bin/env bash
# Makes the README's pictures of the desktop window: builds tvuflash-gui if needed, then lets it
# drive itself through a software upload and a factory upload against its built-in virtual unit
# on a virtual X display, and writes docs/screenshots/*.png.
#
#   scripts/screenshots.sh [build-dir]      (default: build-screenshots)
#
# Needs xvfb-run (package xvfb). Takes about three minutes: the upload runs at its real speed.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:-$root/build-screenshots}"
out="$root/docs/screenshots"

if [[ ! -f "$build/CMakeCache.txt" ]]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTVU_BUILD_GUI=ON -DTVU_BUILD_BENCH=OFF
fi
cmake --build "$build" --target tvuflash-gui tvu_demo_firmware

# A home of its own: the file chooser opens there and finds the sample firmware in "Firmware";
# nothing of the user's settings is read or changed.
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home/Firmware" "$work/config" "$work/data" "$work/xdg-data"
cp "$build/samples/demo-firmware.h86" "$work/home/Firmware/"
mkdir -p "$out"

cd "$work/home"
# COM5 names a device that is not there: the picture of a port that does not open.
TVUFLASH_COM5=/dev/ttyUSB7 HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/xdg-data" XDG_RUNTIME_DIR="$work" \
  xvfb-run -a -s "-screen 0 1280x1024x24" \
  "$build/qt/tvuflash-gui" --simulate --data-dir "$work/data" --screenshot-dir "$out"
echo "Pictures in $out"
