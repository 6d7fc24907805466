#!/usr/bin/env bash
# Installs the Debian 12 packages of the Windows cross build and its tests under Wine: the
# MinGW-w64 cross compiler and its libgcrypt (image signatures), Wine (with a virtual X display for the window's tests), and the sources and headers of GoogleTest and CLI11 that the
# cross build compiles for the target. Needs root (or sudo). The Linux set-up
# (scripts/install-deps.sh) does not need these.
set -euo pipefail
packages=(
  mingw-w64 libgcrypt-mingw-w64-dev wine wine64
  googletest libcli11-dev
  socat srecord binutils-mingw-w64-x86-64
  xvfb xauth nsis xdotool
)
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q
"${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${packages[@]}"
