#!/usr/bin/env bash
# Installs the Debian packages a command of the project needs; packages already
# present are skipped. With no option: everything the tests, the fuzzer, the
# benchmark and the package checks need (scripts/test.sh, fuzz.sh, bench.sh).
#   --play        only building and running the game (scripts/play.sh)
#   --package     that and building the Debian package (scripts/package.sh)
#   --clean-root  that and mmdebstrap, for package.sh --clean-root
#   --art         adds what regenerating the art needs (tools/make_art.py)
set -euo pipefail

# Building the game (the source package's Build-Depends) and a GL driver to run it.
play=(build-essential cmake pkgconf libglfw3-dev libglm-dev libstb-dev libimgui-dev
      python3-glad libgl-dev libgl1-mesa-dri)
# git lists the files the source package takes.
package=(dpkg-dev debhelper git)
# The tests and benchmark (googletest, Google Benchmark), the fuzzer (clang), the
# runs under Xvfb driven by xdotool and read with ImageMagick, the runs on two
# monitors (Xorg's dummy driver, xrandr, Xlib for their work-area helper), the
# level converter's check against Tiled, and Debian's checkers and
# diffoscope for the package.
test=(googletest libgtest-dev libbenchmark-dev clang libclang-rt-dev
      xvfb xauth xdotool x11-utils imagemagick python3 tiled
      xserver-xorg-core xserver-xorg-video-dummy x11-xserver-utils libx11-dev
      lintian desktop-file-utils appstream diffoscope-minimal)

packages=()
case ${1:-} in
  --play) packages=("${play[@]}"); shift ;;
  --package) packages=("${play[@]}" "${package[@]}"); shift ;;
  --clean-root) packages=("${play[@]}" "${package[@]}" mmdebstrap); shift ;;
  *) packages=("${play[@]}" "${package[@]}" "${test[@]}") ;;
esac
[ "${1:-}" = "--art" ] && packages+=(python3-pil)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null; then
  as_root=(sudo)
else
  echo "install-deps: apt-get needs root and sudo is missing: as root, run 'apt-get install sudo' and 'adduser $(id -un) sudo', log in again, or run this as root" >&2
  exit 1
fi
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
