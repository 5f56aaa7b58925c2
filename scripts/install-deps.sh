#!/usr/bin/env bash
# Installs the Debian packages the game, its tests and its benchmarks need
# (python3 and tiled: the level converter and its check against Tiled's writer;
# dpkg-dev to lintian: building the Debian package and checking it).
# Idempotent: packages already present are skipped. Pass --art to also get what
# regenerating the art needs.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  libglfw3-dev libglm-dev libstb-dev libimgui-dev python3-glad
  libgl1-mesa-dev libgl1-mesa-dri
  googletest libgtest-dev libbenchmark-dev
  clang libclang-rt-dev
  xvfb xauth xdotool x11-utils imagemagick
  python3 tiled
  dpkg-dev lintian desktop-file-utils appstream
)
[ "${1:-}" = "--art" ] && packages+=(python3-pil)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
if [ "$(id -u)" -eq 0 ]; then as_root=(); else as_root=(sudo); fi
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get update -q
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
