#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine (packages), builds TVUflash and runs the whole test suite.
# TVU_PRESET picks the CMake preset (default: "default"; CI uses "ci", which adds -Werror).
# Arguments go to ctest (scripts/run-tests.sh -L e2e).
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${TVU_PRESET:-default}"
scripts/install-deps.sh
cmake --preset "$preset"
cmake --build --preset "$preset" -j "$(nproc)"
# The run's last line is its count of passed and failed tests ("100% tests passed, 0 tests failed
# out of 812"), not ctest's closing time; the exit status stays ctest's.
log=$(mktemp)
trap 'rm -f "$log"' EXIT
status=0
ctest --preset "$preset" "$@" 2>&1 | tee "$log" || status=$?
summary=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -1)
echo "${summary:-no test count: ctest ended with status $status}"
exit "$status"
