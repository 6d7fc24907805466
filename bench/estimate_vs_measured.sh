#!/usr/bin/env bash
# The upload time estimates beside the measured time of a whole upload (from "Start Upload" to
# the result, the form's "Upload time was ...") against the virtual unit paced at the line rate,
# at 38400 and 57600 baud, without and with --fast: the form's estimate, the estimate shown
# before the upload, and the transfer model's line of `tvuflash info`.
# Usage: bench/estimate_vs_measured.sh [BUILD_DIR] [INPUT]   (default: build, the demo firmware)
set -euo pipefail
build=${1:-build}
tvuflash="$build/cli/tvuflash"
input=${2:-$build/samples/demo-firmware.h86}
[ -x "$tvuflash" ] || { echo "build first: $tvuflash not found" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The four runs go side by side, each with a virtual unit of its own.
for baud in 38400 57600; do
  for mode in ticks fast; do
    dir="$work/$baud-$mode"
    mkdir -p "$dir"
    cp "$input" "$dir/fw.${input##*.}"
    flag=(); [ "$mode" = fast ] && flag=(--fast)
    "$tvuflash" upload "$dir/fw.${input##*.}" --simulate --baud "$baud" "${flag[@]}" --data-dir "$dir" > "$dir/out" 2>&1 &
  done
done
wait
"$tvuflash" info "$work/38400-ticks/fw.TVU" > "$work/info"
model=$(grep '^Expected time:' "$work/info")
echo "$model"
printf '%-6s %-7s | %-22s | %8s | %8s %7s\n' baud mode "shown before the upload" model measured "vs"
for baud in 38400 57600; do
  for mode in ticks fast; do
    out="$work/$baud-$mode/out"
    grep -q '^Result: success' "$out" || { cat "$out"; echo "upload at $baud $mode failed" >&2; exit 1; }
    shown=$(sed -nE 's/^Upload will be [0-9]+ blocks, (.*)$/\1/p' "$out")
    measured=$(sed -nE 's/^Upload time was ([0-9]+):([0-9]+) minutes$/\1 \2/p' "$out")
    if [ "$mode" = fast ]; then
      est=$(echo "$model" | sed -nE "s/.*$baud baud [0-9:]+ \(--fast ([0-9]+):([0-9]+)\).*/\1 \2/p")
    else
      est=$(echo "$model" | sed -nE "s/.*$baud baud ([0-9]+):([0-9]+) .*/\1 \2/p")
    fi
    awk -v b="$baud" -v m="$mode" -v s="$shown" -v e="$est" -v t="$measured" 'BEGIN {
      split(e, ea, " "); split(t, ta, " ")
      es = ea[1] * 60 + ea[2]; ts = ta[1] * 60 + ta[2]; v = (es / ts - 1) * 100
      printf("%-6d %-7s | %-22s | %5d:%02d | %5d:%02d %+6.1f%%%s\n", b, m, s, ea[1], ea[2], ta[1], ta[2], v,
             (v <= 10 && v >= -10 ? "" : "!"))
    }'
  done
done
echo "(! marks a model time more than 10 % from the measured one)"
