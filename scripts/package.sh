#!/usr/bin/env bash
# Builds the Debian package quarrydelve_<version>_<arch>.deb in the repository
# root, the version from packaging/changelog, and prints its path as the last
# line. Installs what is missing first. The Release build with Debian's build
# flags lives in build-package and is reused between runs; BUILD_JOBS sets the
# number of parallel build jobs (all cores by default).
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/install-deps.sh
build=build-package
root=$build/root
version=$(dpkg-parsechangelog -l packaging/changelog -S Version)
deb=$PWD/quarrydelve_${version}_$(dpkg --print-architecture).deb

# Hardened (all of it: bind-now too) and optimised as Debian's own packages are.
flags() { DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --get "$1"; }
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
  -DCMAKE_C_FLAGS="$(flags CFLAGS) $(flags CPPFLAGS)" \
  -DCMAKE_CXX_FLAGS="$(flags CXXFLAGS) $(flags CPPFLAGS)" \
  -DCMAKE_EXE_LINKER_FLAGS="$(flags LDFLAGS)" >/dev/null
cmake --build "$build" -j "${BUILD_JOBS:-$(nproc)}" --target game >/dev/null

rm -rf "$root"
DESTDIR=$root cmake --install "$build" --prefix /usr >/dev/null
binary=$root/usr/lib/games/quarrydelve/quarrydelve
strip --strip-unneeded --remove-section=.comment --remove-section=.note "$binary"
install -D -m 0644 packaging/lintian-overrides "$root/usr/share/lintian/overrides/quarrydelve"
find "$root" -type d -exec chmod 0755 {} +

# dpkg-shlibdeps and dpkg-gencontrol work from a folder holding debian/control.
mkdir -p "$build/debian" "$root/DEBIAN"
cp packaging/control "$build/debian/control"
(
  cd "$build"
  dpkg-shlibdeps -Tdebian/substvars "${binary#"$build/"}"
  dpkg-gencontrol -l../packaging/changelog -Tdebian/substvars -Proot
)
(cd "$root" && find usr -type f -print0 | sort -z | xargs -0 md5sum) >"$root/DEBIAN/md5sums"
chmod 0644 "$root/DEBIAN/control" "$root/DEBIAN/md5sums"
dpkg-deb --root-owner-group --build "$root" "$deb" >/dev/null
echo "$deb"
