#!/usr/bin/env bash
# Builds the libFuzzer targets (preset "fuzz": clang, -fsanitize=fuzzer,address,undefined) and
# runs each for a short while from the seeds in fuzz/seeds/. Usage: fuzz/run-short.sh [seconds]
set -euo pipefail
seconds="${1:-20}"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${TVU_FUZZ_BUILD_DIR:-$root/build-fuzz}"

cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
  -DTVU_BUILD_FUZZERS=ON -DTVU_BUILD_GUI=OFF -DTVU_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" --target fuzz_hex_lines fuzz_block_file fuzz_line_reader fuzz_capture_log

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
status=0
for target in hex_lines block_file line_reader capture_log; do
  mkdir -p "$work/$target"
  cp "$root/fuzz/seeds/$target/"* "$work/$target/"
  echo "== fuzz_$target for ${seconds}s"
  if ! (cd "$work" && "$build/fuzz/fuzz_$target" -max_total_time="$seconds" -print_final_stats=1 \
          -artifact_prefix="$work/" "$work/$target" 2>&1 | tail -n 12); then
    status=1
  fi
  if compgen -G "$work/crash-*" >/dev/null || compgen -G "$work/leak-*" >/dev/null || \
     compgen -G "$work/timeout-*" >/dev/null; then
    echo "fuzz_$target found a problem:"; ls "$work"/crash-* "$work"/leak-* "$work"/timeout-* 2>/dev/null || true
    mkdir -p "$root/build-fuzz-artifacts" && cp "$work"/crash-* "$work"/leak-* "$work"/timeout-* \
      "$root/build-fuzz-artifacts/" 2>/dev/null || true
    status=1
  fi
done
exit $status
