#!/usr/bin/env bash
# Installs the Debian 12 packages that build and test TVUflash. Needs root (or sudo).
set -euo pipefail
packages=(
  build-essential cmake ninja-build pkg-config
  qt6-base-dev qt6-base-dev-tools qt6-serialport-dev libqt6serialport6 qt6-svg-dev libgl-dev
  libgtest-dev libgmock-dev libbenchmark-dev libcli11-dev nlohmann-json3-dev libsimdjson-dev
  srecord binutils socat jq xvfb xauth clang libclang-rt-14-dev
  dpkg-dev lintian groff-base man-db tmux
  libpq-dev libcurl4-openssl-dev postgresql-15
  libgcrypt20-dev minisign python3-jsonschema
)
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${packages[@]}"
