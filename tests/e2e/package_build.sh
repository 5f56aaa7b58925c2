#!/usr/bin/env bash
# scripts/package.sh on a scratch git repository holding this tree's tracked
# files: the source package takes exactly the files git tracks (uncommitted
# changes in, untracked files out, with a warning when the tree is not
# clean), and a build with DEB_BUILD_OPTIONS=noopt compiles every source of
# the game at -O0 alone, the flags dpkg-buildflags gives; run as root in
# another user's tree (as sudo runs it), it leaves nothing of root's. Needs no
# display; the argument (the game's binary) is not used.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
repo=$(realpath "$(dirname "$0")/../..")
command -v git >/dev/null && command -v dpkg-buildpackage >/dev/null && command -v dh >/dev/null ||
  { echo "SKIP: needs git, dpkg-dev and debhelper (scripts/install-deps.sh --package)"; exit 77; }
git -C "$repo" rev-parse --is-inside-work-tree >/dev/null 2>&1 ||
  { echo "SKIP: $repo is not a git work tree"; exit 77; }

src=$work/src
mkdir -p "$src"
(cd "$repo" && git ls-files -z --cached |
  while IFS= read -r -d '' f; do if [ -e "$f" ]; then printf '%s\0' "$f"; fi; done |
  tar -c --null --no-recursion -T -) | tar -x -C "$src"
cd "$src"
git init -q
git add -A
git -c user.name=test -c user.email=test@example.org commit -q -m "the tree"
version=$(dpkg-parsechangelog -S Version)
tarball=build-package/quarrydelve_$version.tar.xz

# The files of the source tarball, without the folder it unpacks to.
tarball_files() { tar -tJf "$tarball" | sed "s|^quarrydelve-$version/||" | grep -v -e '/$' -e '^$' | sort; }

# The tracked files less those dpkg-source leaves out of every source package.
tracked_files() { git ls-files | grep -vx -e .gitignore | sort; }

package() {  # arguments of package.sh; its output in $work/stdout and $work/stderr
  ./scripts/package.sh "$@" >"$work/stdout" 2>"$work/stderr" ||
    fail "package.sh $*: $(tail -n 20 "$work/stderr")"
}

# A clean tree: the tracked files, no warning.
package --source
[ "$(tail -n1 "$work/stdout")" = "$src/build-package/quarrydelve_$version.dsc" ] ||
  fail "--source did not print the .dsc's path: $(cat "$work/stdout")"
diff <(tracked_files) <(tarball_files) >"$work/diff" || fail "clean tree: tarball and git differ: $(cat "$work/diff")"
[ ! -s "$work/stderr" ] || fail "clean tree: said $(cat "$work/stderr")"
note "a clean tree: the source tarball holds the tracked files, no warning"

# A tree as a developer's is: a stray build folder with a binary, a stray
# file, an ignored file, a changed tracked file and a new one added to git.
mkdir stray-build
cp /bin/true stray-build/game
echo "CMAKE_BUILD_TYPE:STRING=Release" >stray-build/CMakeCache.txt
echo notes >notes.txt
echo layout >imgui.ini
echo "A line not yet committed." >>README.md
echo "staged" >docs/staged.txt
git add docs/staged.txt

# The same tree built with noopt: the strays stay out, the changes go in, and
# the compile lines hold dpkg-buildflags' -O0 alone.
DEB_BUILD_OPTIONS=noopt BUILD_JOBS=6 package
for f in stray-build/game stray-build/CMakeCache.txt notes.txt imgui.ini; do
  ! tarball_files | grep -qx "$f" || fail "the untracked $f went into the source tarball"
done
diff <(tracked_files) <(tarball_files) >"$work/diff" || fail "unclean tree: tarball and git differ: $(cat "$work/diff")"
tar -xJOf "$tarball" "quarrydelve-$version/README.md" | tail -n1 | grep -qx "A line not yet committed." ||
  fail "the uncommitted change to README.md is not in the source tarball"
grep -q "warning: the tree is not clean: 2 tracked files changed .*, 3 untracked files stay out" "$work/stderr" ||
  fail "no warning about the unclean tree: $(cat "$work/stderr")"
note "an unclean tree: tracked files as they are now, untracked ones out, with a warning"

# Every compile line of the game's own sources and of the GL loader.
grep -E '^/usr/bin/(cc|c\+\+) .* -c [^ ]+\.(c|cpp)$' build-package/build.log >"$work/compiles" || true
sources=$(($(find src -name '*.cpp' | wc -l) + 1))
[ "$(wc -l <"$work/compiles")" -eq "$sources" ] ||
  fail "$(wc -l <"$work/compiles") compile lines in the build log, not one for each of the $sources sources"
while IFS= read -r line; do
  levels=$(grep -oE '(^| )-O[^ ]*' <<<"$line" | tr -d ' ' | sort -u | tr '\n' ' ')
  [ "$levels" = "-O0 " ] || fail "noopt: optimisation ${levels:-none} in: $line"
  ! grep -qE ' -DNDEBUG( |$)' <<<"$line" || fail "noopt: -DNDEBUG in: $line"
  grep -qE ' -g( |$)' <<<"$line" || fail "noopt: no -g in: $line"
done <"$work/compiles"
note "noopt: all $sources sources compiled with -O0 and -g alone, no -DNDEBUG"

# Run as root in another user's tree, as sudo runs it: what it writes goes to
# the tree's owner, so that user's next plain run works; and a file of
# another user's left in build-package stops that run with one line.
if [ "$(id -u)" -eq 0 ]; then
  user=65534:65534
  chmod 755 "$work"  # the other user reaches the copy through it
  chown -R "$user" "$src"
  SUDO_UID=${user%:*} SUDO_GID=${user#*:} package --source
  foreign=$(find "$src" ! -user "${user%:*}" | head -n 3)
  [ -z "$foreign" ] || fail "as root in another user's tree, it left files of root's: $foreign"
  setpriv --reuid="${user%:*}" --regid="${user#*:}" --clear-groups env HOME=/nonexistent \
    ./scripts/package.sh --source >"$work/stdout" 2>"$work/stderr" || fail "the owner's run after root's: $(cat "$work/stderr")"
  touch build-package/left-by-root
  status=0
  setpriv --reuid="${user%:*}" --regid="${user#*:}" --clear-groups env HOME=/nonexistent \
    ./scripts/package.sh --source >"$work/stdout" 2>"$work/stderr" || status=$?
  [ "$status" -eq 1 ] && [ "$(wc -l <"$work/stderr")" -eq 1 ] &&
    grep -q "build-package/left-by-root belongs to another user" "$work/stderr" ||
    fail "a file of root's in build-package: status $status, said $(cat "$work/stderr")"
  note "as root in another user's tree it leaves nothing of root's; a file of root's stops the owner's run in one line"
else
  note "not root: the run as root in another user's tree is not tried"
fi
