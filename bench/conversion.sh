#!/usr/bin/env bash
# Times the whole conversion HEX -> .BIN -> .TVU of a fully used 4 MiB image (16-byte records)
# and of a sparse one, beside objcopy and srec_cat making the 4 MiB .BIN of the same file, and
# prints wall time (median of the runs) and peak memory side by side.
# Usage: bench/conversion.sh [runs]    (BENCH_BUILD_DIR: build directory, default build-bench)
# Uses `tvuflash convert` when it is built, else the bench helper tvu_convert_bench, which runs
# the same conversion functions.
set -euo pipefail
runs="${1:-7}"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${BENCH_BUILD_DIR:-$root/build-bench}"

if [[ ! -f "$build/build.ninja" ]]; then
  cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DTVU_BUILD_GUI=OFF >/dev/null
fi
cmake --build "$build" --target tvu_convert_bench >"$build/bench-build.log" 2>&1 || { cat "$build/bench-build.log"; exit 1; }
cmake --build "$build" --target tvuflash >/dev/null 2>&1 || true

helper="$build/bench/tvu_convert_bench"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

mkdir -p "$work/data"
ours_name="tvuflash convert"
ours=("$build/cli/tvuflash" convert --data-dir "$work/data")
"$helper" gen sparse "$work/probe.h86"
if [[ ! -x "$build/cli/tvuflash" ]] || ! "${ours[@]}" "$work/probe.h86" >/dev/null 2>&1; then
  ours_name="tvu_convert_bench"
  ours=("$helper" convert)
fi

# Runs "$@" $runs times; prints the median wall time in ms and the largest peak RSS in KiB.
measure() {
  local times=() rss_max=0 t0 t1 rss
  for ((i = 0; i < runs; i++)); do
    t0=$(date +%s%N)
    /usr/bin/time -f %M -o "$work/rss" "$@" >/dev/null 2>"$work/stderr" || { cat "$work/stderr" >&2; exit 1; }
    t1=$(date +%s%N)
    times+=($(( (t1 - t0) / 1000 )))
    rss=$(tail -n 1 "$work/rss")
    (( rss > rss_max )) && rss_max=$rss
  done
  local median
  median=$(printf '%s\n' "${times[@]}" | sort -n | sed -n "$(( (runs + 1) / 2 ))p")
  printf '%d.%01d %d\n' $((median / 1000)) $(((median % 1000) / 100)) "$rss_max"
}

printf '%-8s %-36s %12s %14s\n' "input" "tool" "wall (ms)" "peak RSS (KiB)"
for kind in full sparse; do
  hex="$work/$kind.h86"
  "$helper" gen "$kind" "$hex"
  read -r ours_ms ours_kb < <(measure "${ours[@]}" "$hex")
  printf '%-8s %-36s %12s %14s\n' "$kind" "$ours_name (HEX->BIN->TVU)" "$ours_ms" "$ours_kb"
  if command -v objcopy >/dev/null; then
    read -r obj_ms obj_kb < <(measure objcopy -I ihex -O binary --gap-fill 0xFF --pad-to 0x400000 "$hex" "$work/objcopy.bin")
    printf '%-8s %-36s %12s %14s\n' "$kind" "objcopy (HEX->BIN)" "$obj_ms" "$obj_kb"
    cmp -s "$work/$kind.BIN" "$work/objcopy.bin" || echo "  warning: our .BIN differs from objcopy's"
    awk -v o="$ours_ms" -v b="$obj_ms" -v kb="$ours_kb" 'BEGIN {
      printf "  ours / objcopy = %.2f (aim <= 0.75), peak %.1f MiB (aim < 16)\n", o / b, kb / 1024 }'
  fi
  if command -v srec_cat >/dev/null; then
    read -r srec_ms srec_kb < <(measure srec_cat "$hex" -intel -fill 0xFF 0 0x400000 -o "$work/srec.bin" -binary)
    printf '%-8s %-36s %12s %14s\n' "$kind" "srec_cat (HEX->BIN)" "$srec_ms" "$srec_kb"
  fi
done
