#!/usr/bin/env bash
# Builds the two Debian packages (tvuflash, tvuflash-gui) in an existing build directory (default
# build-ci) and checks them: dpkg-deb lists what each must hold, the command line's depends on
# nothing graphical, lintian finds no errors, and the packages unpacked into a temporary root run:
# the programs' --version, a conversion of the sample and an upload to the virtual unit, all from
# there.
# Usage: scripts/check-deb.sh [BUILD_DIR]
set -euo pipefail
build=$(cd "${1:-build-ci}" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --build "$build" -j "$(nproc)"
rm -f "$build"/tvuflash_*.deb "$build"/tvuflash-gui_*.deb
(cd "$build" && cpack -G DEB > "$work/cpack.log") || { cat "$work/cpack.log"; fail "cpack -G DEB"; }
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
arch=$(dpkg --print-architecture)
deb="$build/tvuflash_${version}_${arch}.deb"
gui_deb="$build/tvuflash-gui_${version}_${arch}.deb"
[ -f "$deb" ] || fail "no $deb"
[ -f "$gui_deb" ] || fail "no $gui_deb"
echo "packages: $deb $gui_deb"

# check_package DEB NAME DEPENDS-PATTERN PATH...: its fields, its dependencies, its files.
check_package() {
  local deb=$1 name=$2 depends=$3 field path
  shift 3
  dpkg-deb --info "$deb" > "$work/info"
  for field in "Package: $name" "Version: $version" "Depends: $depends" "Section: " "Maintainer: " "Description: "; do
    grep -q "^ $field" "$work/info" || { cat "$work/info"; fail "dpkg-deb --info $name: no '$field'"; }
  done
  dpkg-deb --contents "$deb" | awk '{print $6}' | sed 's|^\./|/|' > "$work/contents"
  for path in "$@"; do
    grep -qxF "$path" "$work/contents" || { cat "$work/contents"; fail "dpkg-deb --contents $name: no $path"; }
  done
}
check_package "$deb" tvuflash ".*libc6" /usr/bin/tvuflash /usr/bin/tvuflash-sim /usr/share/man/man1/tvuflash.1.gz \
  /usr/share/man/man1/tvuflash-sim.1.gz /usr/share/bash-completion/completions/tvuflash \
  /usr/share/bash-completion/completions/tvuflash-sim \
  /usr/share/doc/tvuflash/README.Debian /usr/share/doc/tvuflash/changelog.gz /usr/share/doc/tvuflash/copyright \
  /usr/share/tvuflash/samples/demo-firmware.h86
# The completion files are plain bash; bash-completion is what loads them.
for d in "$deb" "$gui_deb"; do
  dpkg-deb --field "$d" Recommends | grep -q 'bash-completion' || fail "$d does not recommend bash-completion"
done
# A server installs the command line alone: nothing of Qt or X in its dependencies, none of the window's files.
depends=$(dpkg-deb --field "$deb" Depends)
if grep -Eiq 'qt|libx|xcb|libgl|wayland' <<< "$depends"; then fail "tvuflash depends on a graphical library: $depends"; fi
if grep -Eq 'tvuflash-gui|/applications/|/icons/|/metainfo/' "$work/contents"; then fail "tvuflash holds the window's files"; fi
check_package "$gui_deb" tvuflash-gui "tvuflash (= $version), .*libqt6serialport6" /usr/bin/tvuflash-gui \
  /usr/share/applications/tvuflash.desktop /usr/share/icons/hicolor/scalable/apps/tvuflash.svg \
  /usr/share/metainfo/tvuflash.metainfo.xml /usr/share/man/man1/tvuflash-gui.1.gz \
  /usr/share/bash-completion/completions/tvuflash-gui \
  /usr/share/doc/tvuflash-gui/changelog.gz /usr/share/doc/tvuflash-gui/copyright

# No errors (warnings are shown). As root, lintian must be told that this is meant.
lintian_args=(--fail-on error)
[ "$(id -u)" -ne 0 ] || lintian_args+=(--allow-root)
lintian "${lintian_args[@]}" "$deb" "$gui_deb" || fail "lintian reports errors"

# The packages unpacked into one root, as installing both would.
dpkg -x "$deb" "$work/root"
dpkg -x "$gui_deb" "$work/root"
# The command line and the virtual unit link no Qt.
for p in tvuflash tvuflash-sim; do
  if ldd "$work/root/usr/bin/$p" | grep -qi 'qt'; then ldd "$work/root/usr/bin/$p"; fail "$p links Qt"; fi
done
# The programs are stripped, and run from the unpacked package.
for p in tvuflash tvuflash-gui tvuflash-sim; do
  sections=$(objdump -h "$work/root/usr/bin/$p")
  if grep -q '\.debug_info' <<< "$sections"; then fail "$p is not stripped"; fi
done
bin="$work/root/usr/bin"
# --version: the name, the version and the build ("tvuflash 3.0 (modem edition, ...)").
[[ "$("$bin/tvuflash" --version)" == "tvuflash $version ("*")" ]] || fail "tvuflash --version"
[[ "$("$bin/tvuflash-sim" --version)" == "tvuflash-sim $version ("*")" ]] || fail "tvuflash-sim --version"
[[ "$(QT_QPA_PLATFORM=offscreen "$bin/tvuflash-gui" --version)" == "tvuflash-gui $version ("*")" ]] ||
  fail "tvuflash-gui --version"
cp "$work/root/usr/share/tvuflash/samples/demo-firmware.h86" "$work/sample.h86"
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data"
"$bin/tvuflash" convert "$work/sample.h86" --data-dir "$work" > "$work/convert.out" \
  || { cat "$work/convert.out"; fail "tvuflash convert from the package"; }
[ -s "$work/sample.TVU" ] || fail "no block file from the conversion"
"$bin/tvuflash" info "$work/sample.TVU" > /dev/null || fail "tvuflash info from the package"
# The upload sends one block a tick: a small file of nine blocks keeps it short.
record() {  # record TYPE ADDRESS DATA-HEX: one Intel HEX record
  local type=$1 addr=$2 data=$3 n sum i
  n=$(( ${#data} / 2 ))
  sum=$(( n + (addr >> 8) + (addr & 255) + type ))
  for ((i = 0; i < ${#data}; i += 2)); do sum=$(( sum + 16#${data:i:2} )); done
  printf ':%02X%04X%02X%s%02X\r\n' "$n" "$addr" "$type" "$data" $(( (256 - (sum & 255)) & 255 ))
}
{ for ((a = 0; a < 9 * 128; a += 16)); do record 0 "$a" 00112233445566778899AABBCCDDEEFF; done
  record 1 0 ""; } > "$work/small.h86"
"$bin/tvuflash" upload "$work/small.h86" --simulate --sim-no-pacing --data-dir "$work" > "$work/upload.out" 2>&1 \
  || { cat "$work/upload.out"; fail "tvuflash upload --simulate from the package"; }
grep -q "^Software Upload complete$" "$work/upload.out" || { cat "$work/upload.out"; fail "no completion line"; }

# Installed for real (as root, where the package is not installed already): the README's first
# try works for a user who is not root, and for root; nothing of a run stays in the package's
# folders, and removing the package leaves no file of ours behind.
if [ "$(id -u)" -eq 0 ] && ! dpkg -s tvuflash > /dev/null 2>&1; then
  shared=/usr/share/tvuflash
  [ ! -e "$shared" ] || fail "$shared is there before the package is installed"
  trap 'dpkg -r tvuflash > /dev/null 2>&1 || true; rm -rf "$work"' EXIT
  dpkg -i "$deb" > "$work/dpkg-i.log" 2>&1 || { cat "$work/dpkg-i.log"; fail "dpkg -i $deb"; }
  find "$shared" | sort > "$work/shared.installed"
  chmod 755 "$work"
  sample=$shared/samples/demo-firmware.h86
  # The first try, fast against an unpaced virtual unit to keep CI short; the files are the same.
  first_try() {  # first_try USER HOME
    local user=$1 home=$2
    mkdir -p "$home" && chown "$user" "$home"
    runuser -u "$user" -- env -u XDG_CONFIG_HOME -u XDG_DATA_HOME HOME="$home" \
      tvuflash upload "$sample" --simulate --sim-no-pacing --fast > "$work/first-$user.out" 2>&1 \
      || { cat "$work/first-$user.out"; fail "the first try as $user"; }
    grep -q "^Converted files go to $home/.local/share/tvuflash/ ($shared/samples belongs to the installed program)$" \
      "$work/first-$user.out" || { cat "$work/first-$user.out"; fail "the first try as $user: no line saying where the files went"; }
    grep -q "^Result: success, verified" "$work/first-$user.out" || { cat "$work/first-$user.out"; fail "the first try as $user: no success"; }
    [ -s "$home/.local/share/tvuflash/demo-firmware.TVU" ] || fail "the first try as $user: no block file in its data directory"
  }
  first_try nobody "$work/home-nobody"
  first_try root "$work/home-root"
  find "$shared" | sort > "$work/shared.after"
  diff "$work/shared.installed" "$work/shared.after" || fail "the first try left files in $shared"
  dpkg -r tvuflash > "$work/dpkg-r.log" 2>&1 || { cat "$work/dpkg-r.log"; fail "dpkg -r tvuflash"; }
  [ ! -e "$shared" ] || { find "$shared"; fail "dpkg -r tvuflash left files in $shared"; }
  echo "installed package: the first try worked as nobody and as root, and dpkg -r left nothing in $shared"
else
  echo "installed package: not checked (needs root and tvuflash not installed)"
fi
echo "packages checked: contents, dependencies, lintian, and the unpacked programs run"
