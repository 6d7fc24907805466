#!/usr/bin/env bash
# The window's start-up to its first frame, offscreen, beside a minimal Qt 6 Widgets program (a
# label and two buttons) that the same helper shows: both run in turn, A B A B ..., each to its
# first paint and out, timed as whole processes (wall time by date, peak memory by GNU time, which adds about a
# millisecond to each); the medians of wall time and peak
# memory and the median of the pairs' time ratios. Goal: within 1.5 x the minimal program.
# BENCH_BEFORE=OTHER_BUILD_DIR: that build's window runs in turn with these two as well, for a
# before and after in one run.
# Usage: bench/first_frame.sh [BUILD_DIR] [RUNS]   (default: build, 15 runs)
set -euo pipefail
build=${1:-build}
runs=${2:-15}
helper="$build/bench/tvu_first_frame"
[ -x "$helper" ] || { echo "build first: $helper not found" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (Debian package time)" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen XDG_CONFIG_HOME="$work/config"

before=""
if [ -n "${BENCH_BEFORE:-}" ]; then
  before="$BENCH_BEFORE/bench/tvu_first_frame"
  [ -x "$before" ] || { echo "not found: $before" >&2; exit 2; }
fi
once() {  # once NAME PROGRAM ARGS...: appends "seconds kib" to $work/NAME (wall time by date: GNU time's is in 10 ms)
  local name=$1 program=$2 start stop; shift 2
  start=$(date +%s%N)
  /usr/bin/time -f "%M" -o "$work/one" "$program" "$@" > /dev/null 2>&1
  stop=$(date +%s%N)
  echo "$(( (stop - start) / 1000 )) $(cat "$work/one")" | awk '{ print $1 / 1e6, $2 }' >> "$work/$name"
}
round() {
  [ -z "$before" ] || once before "$before" --data-dir "$work"
  once window "$helper" --data-dir "$work"
  once minimal "$helper" --minimal
}
round  # warm-up, not counted
: > "$work/window"; : > "$work/minimal"; : > "$work/before"
for ((i = 0; i < runs; i++)); do round; done
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
w_ms=$(awk '{ print $1 * 1000 }' "$work/window" | median)
m_ms=$(awk '{ print $1 * 1000 }' "$work/minimal" | median)
w_mib=$(awk '{ print $2 / 1024 }' "$work/window" | median)
m_mib=$(awk '{ print $2 / 1024 }' "$work/minimal" | median)
ratio=$(paste "$work/window" "$work/minimal" | awk '$3 > 0 { print $1 / $3 }' | median)
printf '%-28s %10s %10s\n' "" "first frame" "peak"
printf '%-28s %8.1f ms %7.1f MiB\n' "the window" "$w_ms" "$w_mib"
printf '%-28s %8.1f ms %7.1f MiB\n' "minimal Qt Widgets program" "$m_ms" "$m_mib"
printf 'ratio (median of %d pairs): %.2f (goal <= 1.5)\n' "$runs" "$ratio"
if [ -n "$before" ]; then
  b_ms=$(awk '{ print $1 * 1000 }' "$work/before" | median)
  b_mib=$(awk '{ print $2 / 1024 }' "$work/before" | median)
  b_ratio=$(paste "$work/before" "$work/minimal" | awk '$3 > 0 { print $1 / $3 }' | median)
  printf '%-28s %8.1f ms %7.1f MiB\n' "the window before" "$b_ms" "$b_mib"
  printf 'before vs minimal (median of %d pairs): %.2f\n' "$runs" "$b_ratio"
fi
