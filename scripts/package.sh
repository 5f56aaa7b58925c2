#!/usr/bin/env bash
# Builds the Debian package from the source package in debian/ and prints the
# path of quarrydelve_<version>_<arch>.deb, copied to the repository root, as
# the last line. Installs what is missing first. The tree as it is in the
# working folder (tracked and new files) is exported to
# build-package/quarrydelve-<version>; dpkg-source -b makes the source package
# (.dsc) from it and dpkg-buildpackage -us -uc -b the binary ones, so every
# artefact stays in build-package, with the build's output in
# build-package/build.log. The package builds the game alone, without its
# tests. BUILD_JOBS sets the number of parallel build jobs (all cores by
# default).
#   --clean-root  builds the .dsc instead in a fresh Debian 12 buildd root
#                 (mmdebstrap) holding only its Build-Depends, and prints the
#                 time taken and the root's package count before the path.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD

clean_root=false
[ "${1:-}" = "--clean-root" ] && clean_root=true
if $clean_root; then ./scripts/install-deps.sh --clean-root; else ./scripts/install-deps.sh --package; fi

out=$repo/build-package
version=$(dpkg-parsechangelog -S Version)
arch=$(dpkg --print-architecture)
tree=$out/quarrydelve-$version
log=$out/build.log
jobs=${BUILD_JOBS:-$(nproc)}

# Copies the working folder's tracked and new (not ignored) files to $1.
export_tree() {
  rm -rf "$1"
  mkdir -p "$1"
  git ls-files -z --cached --others --exclude-standard |
    while IFS= read -r -d '' f; do [ -e "$f" ] && printf '%s\0' "$f"; done |
    tar -c --null -T - | tar -x -C "$1"
}

# Runs "$@" with its output in the build log, shown only when it fails.
logged() {
  if ! "$@" >>"$log" 2>&1; then
    tail -n 40 "$log" >&2
    echo "package: failed, see ${log#"$repo"/}" >&2
    exit 1
  fi
}

# Builds the binary packages from the unpacked source tree $1.
build_binary() {
  (cd "$1" && DEB_BUILD_OPTIONS="parallel=$jobs" dpkg-buildpackage -us -uc -b)
}

# Builds the .dsc in a fresh bookworm root (with its updates, as this machine
# has them) holding the buildd set and the Build-Depends; the packages and
# their .changes go to $out/clean-root, the root itself is removed.
build_in_clean_root() {
  local mirror=http://deb.debian.org
  mmdebstrap --variant=buildd --mode=root \
    --customize-hook='mkdir "$1/build"' \
    --customize-hook="copy-in $out/quarrydelve_$version.dsc $out/quarrydelve_$version.tar.xz /build" \
    --customize-hook='chroot "$1" sh -ec "
        cd /build && dpkg-source -x quarrydelve_*.dsc src && cd src
        apt-get build-dep -y -q ./
        echo packages in the root: \$(dpkg-query -W -f=. | wc -c)
        dpkg-buildpackage -us -uc -b
        cd .. && rm -rf src"' \
    --customize-hook="sync-out /build $out/clean-root" \
    bookworm /dev/null \
    "deb $mirror/debian bookworm main" "deb $mirror/debian bookworm-updates main" \
    "deb $mirror/debian-security bookworm-security main"
}

mkdir -p "$out"
: >"$log"
export_tree "$tree"
rm -f "$out"/quarrydelve_"$version"*
(cd "$out" && logged dpkg-source -b "quarrydelve-$version")
deb=quarrydelve_${version}_$arch.deb
if $clean_root; then
  rm -rf "$out/clean-root"
  start=$SECONDS
  logged build_in_clean_root
  echo "clean root: built in $((SECONDS - start)) s; $(grep -m1 '^packages in the root' "$log")"
  built=$out/clean-root/$deb
else
  logged build_binary "$tree"
  built=$out/$deb
fi
cp "$built" "$repo/$deb"
echo "$repo/$deb"
