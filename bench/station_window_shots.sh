#!/usr/bin/env bash
# The station window's pictures in docs/screenshots/ (station-4-ports.png, station-16-ports.png,
# station-production.png), on a real X server so that they show the desktop's window style.
# Usage: bench/station_window_shots.sh [BUILD_DIR] [OUT_DIR]   (default: build, docs/screenshots)
set -euo pipefail
build=${1:-build}
out=$(realpath "${2:-docs/screenshots}")
shots="$build/bench/tvu_station_window_shots"
[ -x "$shots" ] || { echo "build first: $shots not found" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/xdg-data" HOME="$work"
# A small image: units follow each other quickly, so the tiles show every colour soon.
awk -v blocks=150 -f "$(dirname "$0")/blocks_hex.awk" > "$work/line3-firmware.h86"
xvfb-run -a -s "-screen 0 1366x768x24" "$shots" "$work/line3-firmware.h86" "$out"
