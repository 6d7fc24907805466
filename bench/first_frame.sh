#!/usr/bin/env bash
# The window's start-up to its first frame, offscreen, beside a minimal Qt 6 Widgets program (a
# label and two buttons) that the same helper shows: both run in turn, A B A B ..., each to its
# first paint and out, timed as whole processes (wall time by date, peak memory by GNU time, which adds about a
# millisecond to each); the medians of wall time and peak
# memory and the median of the pairs' time ratios. Goal: within 1.5 x the minimal program.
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

once() {  # once NAME ARGS...: appends "seconds kib" to $work/NAME (wall time by date: GNU time's is in 10 ms)
  local name=$1 start stop; shift
  start=$(date +%s%N)
  /usr/bin/time -f "%M" -o "$work/one" "$helper" "$@" > /dev/null 2>&1
  stop=$(date +%s%N)
  echo "$(( (stop - start) / 1000 )) $(cat "$work/one")" | awk '{ print $1 / 1e6, $2 }' >> "$work/$name"
}
once window --data-dir "$work"; once minimal --minimal  # warm-up, not counted
: > "$work/window"; : > "$work/minimal"
for ((i = 0; i < runs; i++)); do
  once window --data-dir "$work"
  once minimal --minimal
done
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
