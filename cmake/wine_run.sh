#!/usr/bin/env bash
# Runs a Windows program of the cross build under Wine, quietly and without a display. The Wine
# prefix is $WINEPREFIX when set, else one of the build's own next to this build's programs.
set -euo pipefail
export WINEDEBUG="${WINEDEBUG:--all}"
# No .NET or HTML engine: console programs need neither, and Wine would offer to install them.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-mscoree,mshtml=}"
if [ -z "${WINEPREFIX:-}" ]; then
  export WINEPREFIX="${TMPDIR:-/tmp}/tvuflash-wine-$(id -u)"
fi
exec wine "$@"
