#!/usr/bin/env bash
# Conversion and start-up side by side with objcopy, in one run: HEX -> .BIN -> .TVU by
# `tvuflash convert` against objcopy making the 4 MiB .BIN of the same file, for a fully used
# 4 MiB image in 16-byte and in 32-byte records, a sparse one and a 256 KiB one; and
# `tvuflash --version` against `objcopy --version`. The two commands run in turn, A B A B ...,
# and each ratio is the median of the pairs' ratios, so that a machine whose speed drifts during
# the run still gives a fair ratio. Peak memory is the largest of the runs (GNU time).
# Goals: <= 0.5 x objcopy on the full images, <= 0.8 x on the sparse one, the tiny one's CPU time
# <= 1.0 x, start-up <= 1.5 x objcopy --version, peak memory under 16 MiB. CPU time is the
# shell's (whole milliseconds), its ratio that of the sums over all runs.
# From the second run on each output comes out as the one in place, which is then kept (no write,
# flush or rename), as when a user converts the same file again. BENCH_WORK_DIR: where the files
# go (default: a new folder in the system's temporary directory; /dev/shm for tmpfs).
# Usage: bench/conversion.sh [runs]    (BENCH_BUILD_DIR: build directory, default build-bench)
# Uses `tvuflash convert` when it is built, else the bench helper tvu_convert_bench, which runs
# the same conversion functions.
set -euo pipefail
runs="${1:-9}"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BENCH_BUILD_DIR:-$root/build-bench}"

if [[ ! -f "$build/build.ninja" ]]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTVU_BUILD_GUI=OFF >/dev/null
fi
cmake --build "$build" --target tvu_convert_bench >"$build/bench-build.log" 2>&1 || { cat "$build/bench-build.log"; exit 1; }
cmake --build "$build" --target tvuflash >/dev/null 2>&1 || true
command -v objcopy >/dev/null || { echo "needs objcopy (Debian package binutils)" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (Debian package time)" >&2; exit 2; }

helper="$build/bench/tvu_convert_bench"
work="$(mktemp -d ${BENCH_WORK_DIR:+-p "$BENCH_WORK_DIR"})"
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/data"
ours_name="tvuflash"
ours=("$build/cli/tvuflash" convert --data-dir "$work/data")
"$helper" gen small "$work/probe.h86"
if [[ ! -x "$build/cli/tvuflash" ]] || ! "${ours[@]}" "$work/probe.h86" >/dev/null 2>&1; then
  ours_name="tvu_convert_bench"
  ours=("$helper" convert)
fi

# One run of "$@": its wall time in microseconds on stdout; its CPU time (user and system, in
# ms, as the shell's `time` gives it) appended to $work/cpu.$tag.
once() {
  local tag=$1 t0 t1
  shift
  t0=$(date +%s%N)
  { TIMEFORMAT='%3U %3S'; time "$@" >/dev/null 2>"$work/stderr"; } 2>"$work/cpu.one" || { cat "$work/stderr" >&2; exit 1; }
  t1=$(date +%s%N)
  awk '{ print ($1 + $2) * 1000 }' "$work/cpu.one" >> "$work/cpu.$tag"
  echo $(( (t1 - t0) / 1000 ))
}
# The peak RSS (KiB) of one run of "$@", appended to $work/rss.$tag (GNU time; a run of its own,
# so that its own time is not in the figures above).
peak() {
  local tag=$1
  shift
  /usr/bin/time -f %M -o "$work/rss.one" "$@" >/dev/null 2>"$work/stderr" || { cat "$work/stderr" >&2; exit 1; }
  tail -n 1 "$work/rss.one" >> "$work/rss.$tag"
}

median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

# pair NAME -- A... -- B...: one warm-up each, then $runs pairs; prints the table's row.
pair() {
  local name=$1 a=() b=() i ta tb
  shift 2
  while [[ $1 != -- ]]; do a+=("$1"); shift; done
  shift
  b=("$@")
  rm -f "$work"/rss.a "$work"/rss.b "$work"/ta "$work"/tb "$work"/ratio "$work"/cpu.a "$work"/cpu.b
  peak a "${a[@]}"
  peak b "${b[@]}"
  for ((i = 0; i < runs; i++)); do
    ta=$(once a "${a[@]}")
    tb=$(once b "${b[@]}")
    echo "$ta" >> "$work/ta"
    echo "$tb" >> "$work/tb"
    awk -v x="$ta" -v y="$tb" 'BEGIN { printf("%.4f\n", x / y) }' >> "$work/ratio"
  done
  local ma mb r pa pb ca cb
  ma=$(median < "$work/ta")
  mb=$(median < "$work/tb")
  r=$(median < "$work/ratio")
  pa=$(sort -n "$work/rss.a" | tail -n 1)
  pb=$(sort -n "$work/rss.b" | tail -n 1)
  # The shell gives CPU time in whole milliseconds: the ratio is of the sums over every run.
  ca=$(awk '{ s += $1 } END { print s }' "$work/cpu.a")
  cb=$(awk '{ s += $1 } END { print s }' "$work/cpu.b")
  awk -v n="$name" -v ma="$ma" -v mb="$mb" -v r="$r" -v pa="$pa" -v pb="$pb" -v ca="$ca" -v cb="$cb" 'BEGIN {
    printf("%-30s %10.1f %12.1f %9.2f %9.2f %14.1f %13.1f\n", n, ma / 1000, mb / 1000, r, cb > 0 ? ca / cb : 0,
           pa / 1024, pb / 1024) }'
}

# BENCH_BEFORE=OTHER_BUILD_DIR: that build's tvuflash convert is paired with objcopy as well, each
# shape just before this build's, for a before and after in one run.
before=()
if [[ -n ${BENCH_BEFORE:-} ]]; then
  [[ -x $BENCH_BEFORE/cli/tvuflash && $ours_name == tvuflash ]] || { echo "not found: $BENCH_BEFORE/cli/tvuflash" >&2; exit 2; }
  mkdir -p "$work/before" "$work/before-data"
  before=("$BENCH_BEFORE/cli/tvuflash" convert --data-dir "$work/before-data")
fi

echo "ours: $ours_name; $runs pairs each, medians of wall time"
printf '%-30s %10s %12s %9s %9s %14s %13s\n' "input" "ours (ms)" "objcopy (ms)" "wall o/o" "CPU o/o" "ours peak MiB" \
  "obj peak MiB"
for kind in full full32 sparse small tiny; do
  hex="$work/$kind.h86"
  "$helper" gen "$kind" "$hex"
  case $kind in
    full) label="full 4 MiB, 16-byte" ;;
    full32) label="full 4 MiB, 32-byte" ;;
    sparse) label="sparse (192 KiB used)" ;;
    small) label="256 KiB, 16-byte" ;;
    tiny) label="tiny (256 B)" ;;
  esac
  if [[ ${#before[@]} -gt 0 ]]; then
    cp "$hex" "$work/before/$kind.h86"
    pair "$label, before" -- "${before[@]}" "$work/before/$kind.h86" -- \
      objcopy -I ihex -O binary --gap-fill 0xFF --pad-to 0x400000 "$hex" "$work/objcopy.bin"
  fi
  pair "$label" -- "${ours[@]}" "$hex" -- \
    objcopy -I ihex -O binary --gap-fill 0xFF --pad-to 0x400000 "$hex" "$work/objcopy.bin"
  cmp -s "$work/$kind.BIN" "$work/objcopy.bin" || echo "  warning: our .BIN of $kind differs from objcopy's"
done
if [[ $ours_name == tvuflash ]]; then
  pair "start-up (--version)" -- "$build/cli/tvuflash" --version -- objcopy --version
  # The conversion alone, without the command line's start-up (the benchmark's helper links
  # only the conversion).
  pair "tiny (256 B), helper" -- "$helper" convert "$work/tiny.h86" -- \
    objcopy -I ihex -O binary --gap-fill 0xFF --pad-to 0x400000 "$work/tiny.h86" "$work/objcopy.bin"
fi
