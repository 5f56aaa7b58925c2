#!/usr/bin/env bash
# Two builds of the package give the same bytes: the source package $1 (a
# .dsc, with the .debs built from it beside it) is unpacked into another,
# deeper folder, its files given this moment's times and built again with
# another umask, time zone and job count; every .deb it makes must equal the
# one of the same name beside $1, byte for byte.
# On a difference it prints what diffoscope (or, without it, a cmp of the
# unpacked trees) shows. The second build is kept in build-package/repro.
set -euo pipefail
dsc=$(realpath "$1")
first=$(dirname "$dsc")
cd "$(dirname "$0")/.."
repro=$PWD/build-package/repro
tree=$repro/another/folder/quarrydelve-$(sed -n 's/^Version: //p' "$dsc")

rm -rf "$repro"
mkdir -p "$(dirname "$tree")"
dpkg-source -x "$dsc" "$tree" >"$repro/unpack.log" 2>&1
find "$tree" -exec touch {} +
(cd "$tree" && umask 0002 && TZ=Pacific/Kiritimati DEB_BUILD_OPTIONS=parallel=3 \
  dpkg-buildpackage -us -uc -b) >"$repro/build.log" 2>&1 ||
  { tail -n 40 "$repro/build.log"; echo "FAIL: the second build failed (build-package/repro/build.log)"; exit 1; }

# Prints what differs between packages $1 and $2.
show_difference() {
  if command -v diffoscope >/dev/null; then
    diffoscope --text - "$1" "$2" | head -n 200 || true
  else
    local a=$repro/unpacked-first b=$repro/unpacked-second
    dpkg-deb -R "$1" "$a" && dpkg-deb -R "$2" "$b"
    cmp "$1" "$2" || true
    diff -r "$a" "$b" | head -n 50 || true
  fi
}

shopt -s nullglob
status=0 compared=0
for second in "$(dirname "$tree")"/*.deb; do
  name=$(basename "$second")
  compared=$((compared + 1))
  if cmp -s "$first/$name" "$second"; then
    echo "-- $name: the same bytes from both builds"
  else
    echo "FAIL: $name differs between the two builds:"
    show_difference "$first/$name" "$second"
    status=1
  fi
done
[ "$compared" -gt 0 ] || { echo "FAIL: the second build made no package"; exit 1; }
exit "$status"
