#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine (packages), builds TVUflash and runs the whole test suite.
# TVU_PRESET picks the CMake preset (default: "default"; CI uses "ci", which adds -Werror).
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${TVU_PRESET:-default}"
scripts/install-deps.sh
cmake --preset "$preset"
cmake --build --preset "$preset" -j "$(nproc)"
ctest --preset "$preset"
