#!/usr/bin/env bash
# Sets up a fresh Debian 12 machine (packages), builds TVUflash and runs the main job: a software
# upload of the shipped sample firmware to the built-in virtual unit, with the capture log on.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake --preset default
# Only what the demo runs: the command line (its virtual unit is built in) and the sample firmware.
# The window, tvuflash-sim and the tests are built by scripts/run-tests.sh, or by a plain
# `cmake --build --preset default`.
cmake --build --preset default -j "$(nproc)" --target tvuflash tvu_demo_firmware
data_dir="$(mktemp -d)"
exec build/cli/tvuflash upload build/samples/demo-firmware.h86 --simulate --capture --data-dir "$data_dir" "$@"
