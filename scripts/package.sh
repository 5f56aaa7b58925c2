#!/usr/bin/env bash
# Builds the Debian package from the source package in debian/ and prints the
# path of quarrydelve_<version>_<arch>.deb, copied to the repository root, as
# the last line. Installs what is missing first. The files git tracks (those
# in its index, each as it now is in the working folder: uncommitted changes
# go in, untracked files never do, and a warning says when the tree is not
# clean) are exported to build-package/quarrydelve-<version>; dpkg-source -b
# makes the source package (.dsc) from it and dpkg-buildpackage -us -uc -b the
# binary ones, so every artefact stays in build-package, with the build's
# output in build-package/build.log. The package builds the game alone,
# without its tests, with the flags dpkg-buildflags gives (DEB_BUILD_OPTIONS
# holds: noopt builds it at -O0). BUILD_JOBS sets the number of parallel
# build jobs (all cores by default). Run as root in another user's tree
# (sudo), it leaves what it writes to the tree's owner.
#   --source      builds the source package alone and prints the .dsc's path.
#   --clean-root  builds the .dsc instead in a fresh Debian 12 buildd root
#                 (mmdebstrap, through sudo when not root) holding only its
#                 Build-Depends, and prints the time taken and the root's
#                 package count before the path.
set -euo pipefail
cd "$(dirname "$0")/.."
repo=$PWD

mode=${1:-}
case $mode in
  "" | --source) ./scripts/install-deps.sh --package ;;
  --clean-root) ./scripts/install-deps.sh --clean-root ;;
  *) echo "usage: $0 [--source | --clean-root]" >&2; exit 2 ;;
esac
git rev-parse --is-inside-work-tree >/dev/null 2>&1 ||
  { echo "package: $repo is not a git work tree; the source package takes the files git tracks" >&2; exit 1; }

out=$repo/build-package
version=$(dpkg-parsechangelog -S Version)
arch=$(dpkg --print-architecture)
tree=$out/quarrydelve-$version
log=$out/build.log
deb=quarrydelve_${version}_$arch.deb
jobs=${BUILD_JOBS:-$(nproc)}
owner=$(stat -c %u:%g "$repo")
if [ "$(id -u)" -eq 0 ]; then as_root=(); else as_root=(sudo); fi

# Copies the files git tracks, as they are in the working folder, to $1; a
# tracked file deleted from the working folder stays out.
export_tree() {
  rm -rf "$1"
  mkdir -p "$1"
  git ls-files -z --cached |
    while IFS= read -r -d '' f; do
      if [ -e "$f" ] || [ -L "$f" ]; then printf '%s\0' "$f"; fi
    done |
    tar -c --null --no-recursion -T - | tar -x -C "$1"
}

# Warns on standard error when the package is not what the last commit holds.
warn_unclean() {
  local changed untracked
  changed=$(git --no-optional-locks status --porcelain --untracked-files=no | wc -l)
  untracked=$(git ls-files --others --exclude-standard | wc -l)
  [ "$changed" -eq 0 ] && [ "$untracked" -eq 0 ] && return
  echo "package: warning: the tree is not clean: $changed tracked files changed since the last commit go in as they are now, $untracked untracked files stay out (git add them to package them)" >&2
}

# Stops when an earlier run as root left files here that this user cannot remove.
check_owned() {
  local foreign
  [ "$(id -u)" -ne 0 ] && [ -d "$out" ] || return 0
  foreign=$(find "$out" ! -user "$(id -u)" -print -quit)
  [ -z "$foreign" ] ||
    { echo "package: ${foreign#"$repo"/} belongs to another user (an earlier run as root?); remove build-package with sudo rm -rf build-package" >&2; exit 1; }
}

# Runs "$@" with its output in the build log, shown only when it fails.
logged() {
  if ! "$@" >>"$log" 2>&1; then
    tail -n 40 "$log" >&2
    echo "package: failed, see ${log#"$repo"/}" >&2
    exit 1
  fi
}

# Builds the binary packages from the unpacked source tree $1, with the
# caller's DEB_BUILD_OPTIONS (noopt, nostrip...) beside the job count.
build_binary() {
  (cd "$1" && DEB_BUILD_OPTIONS="${DEB_BUILD_OPTIONS:+$DEB_BUILD_OPTIONS }parallel=$jobs" dpkg-buildpackage -us -uc -b)
}

# Builds the .dsc in a fresh bookworm root (with its updates, as this machine
# has them) holding the buildd set and the Build-Depends; the packages and
# their .changes go to $out/clean-root, owned by the tree's owner; the root
# itself is removed.
build_in_clean_root() {
  local mirror=http://deb.debian.org
  "${as_root[@]}" mmdebstrap --variant=buildd --mode=root \
    --customize-hook='mkdir "$1/build"' \
    --customize-hook="copy-in $out/quarrydelve_$version.dsc $out/quarrydelve_$version.tar.xz /build" \
    --customize-hook='chroot "$1" sh -ec "
        cd /build && dpkg-source -x quarrydelve_*.dsc src && cd src
        apt-get build-dep -y -q ./
        echo packages in the root: \$(dpkg-query -W -f=. | wc -c)
        dpkg-buildpackage -us -uc -b
        cd .. && rm -rf src"' \
    --customize-hook="sync-out /build $out/clean-root" \
    --customize-hook="chown -R $owner $out/clean-root" \
    bookworm /dev/null \
    "deb $mirror/debian bookworm main" "deb $mirror/debian bookworm-updates main" \
    "deb $mirror/debian-security bookworm-security main"
}

# Gives what this run wrote to the tree's owner, for a run as root (sudo) in
# another user's tree.
hand_back() {
  [ ! -d "$out" ] || chown -R "$owner" "$out"
  [ ! -e "$repo/$deb" ] || chown "$owner" "$repo/$deb"
}

[ "$(id -u)" -ne 0 ] || trap hand_back EXIT
check_owned
mkdir -p "$out"
: >"$log"
warn_unclean
export_tree "$tree"
rm -f "$out"/quarrydelve_"$version"*
(cd "$out" && logged dpkg-source -b "quarrydelve-$version")
case $mode in
  --source)
    echo "$out/quarrydelve_$version.dsc"
    exit 0 ;;
  --clean-root)
    rm -rf "$out/clean-root"
    mkdir "$out/clean-root"
    start=$SECONDS
    logged build_in_clean_root
    echo "clean root: built in $((SECONDS - start)) s; $(grep -m1 '^packages in the root' "$log")"
    built=$out/clean-root/$deb ;;
  *)
    logged build_binary "$tree"
    built=$out/$deb ;;
esac
cp "$built" "$repo/$deb"
echo "$repo/$deb"
