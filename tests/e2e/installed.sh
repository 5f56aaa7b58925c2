#!/usr/bin/env bash
# The Debian package as a player gets it: Debian's checkers find nothing in
# it, its manual describes each QUARRYDELVE_ variable the game reads, and its
# public command, unpacked into a scratch root and started from /,
# shows the level and the explorer, keeps the panel's layout in the player's
# XDG state folder, writes nothing into the installed tree and ends with
# status 0 on Escape; without a writable state folder it still plays.
set -euo pipefail
DEB=$(realpath "$1")
SOURCES=$(realpath "$(dirname "$0")/../../src")
source "$(dirname "$0")/lib.sh"
require_display
[ "$(xdotool getdisplaygeometry)" = "1920 1080" ] || fail "needs a 1920x1080 screen"

# The explorer's sprite rectangle (192 x 192, centred at (960, 790)), the same
# rectangle further right, and the ground right under its feet.
readonly EXPLORER=192x192+864+694 BESIDE=192x192+1264+694 UNDERFOOT=192x64+864+887
readonly HAIR="126,70,36" SKIN="248,204,164"  # the explorer's own colours

# Debian's checkers: lintian with no error or warning, the desktop entry and
# the AppStream data with nothing to report.
check_package() {
  local tree=$work/checked out
  # lintian leaves a cache file in TMPDIR on every run: here, in the scratch folder.
  TMPDIR=$work lintian --fail-on error,warning "$DEB" >"$work/lintian" 2>&1 ||
    fail "lintian: $(cat "$work/lintian")"
  dpkg-deb -x "$DEB" "$tree"
  out=$(desktop-file-validate "$tree"/usr/share/applications/*.desktop 2>&1) ||
    fail "desktop-file-validate: $out"
  [ -z "$out" ] || fail "desktop-file-validate: $out"
  out=$(appstreamcli validate-tree --no-net "$tree" 2>&1) || fail "appstreamcli: $out"
  [ "$(grep -cv 'Validation was successful' <<<"$out")" -eq 0 ] || fail "appstreamcli: $out"
  check_manual_environment "$tree/usr/share/man/man6/quarrydelve.6.gz"
}

# The manual page $1's ENVIRONMENT section names each QUARRYDELVE_ variable
# the game's sources read.
check_manual_environment() {
  local names section name
  names=$(grep -rhoE 'getenv\("QUARRYDELVE_[A-Z_]+"\)' "$SOURCES" | sed -E 's/.*"(.*)".*/\1/' | sort -u)
  [ -n "$names" ] || fail "no QUARRYDELVE_ variable found in $SOURCES"
  section=$(zcat "$1" | sed -n '/^\.SH ENVIRONMENT/,/^\.SH EXIT/p')
  for name in $names; do
    grep -qx "\.B $name" <<<"$section" || fail "the manual's ENVIRONMENT section does not describe $name"
  done
}

# True when picture $1 shows the explorer where the camera keeps it, and the
# level's ground under it.
explorer_on_ground() {
  [ "$(count_colour "$1" "$HAIR" "$EXPLORER")" -gt 400 ] &&
    [ "$(count_colour "$1" "$SKIN" "$EXPLORER")" -gt 200 ] &&
    [ "$(count_colour "$1" "$SKY" "$UNDERFOOT")" -lt 600 ]
}

wait_for_explorer_on_ground() {
  wait_for_shot "$1" "the explorer never stood on the level's ground" explorer_on_ground
}

# Fingerprint of the unpacked tree: every path with its size and time.
tree_listing() { find "$root" -printf '%p %s %T@\n' | sort; }

# One game from /, with HOME $1 and XDG_STATE_HOME $2 (unset when empty):
# started, checked on screen, ended with Escape.
play_from_root() {
  local name=$3
  tree_listing >"$work/tree-before"
  if [ -n "$2" ]; then export XDG_STATE_HOME=$2; else unset XDG_STATE_HOME; fi
  HOME=$1 TMPDIR=$work/tmp start_game /
  wait_for_window
  wait_for_explorer_on_ground "$work/$name.png"
  beside=$(count_colour "$work/$name.png" "$HAIR" "$BESIDE")
  [ "$beside" -lt 50 ] || fail "the explorer check cannot tell the explorer from the scene"
  quit_with_escape
  [ "$status" -eq 0 ] || fail "exit status $status after Escape"
  check_diagnostic_lines ""
  tree_listing | cmp -s - "$work/tree-before" || fail "the game wrote into the installed tree"
  note "$name: the level and the explorer showed, Escape ended it with status 0"
}

check_package
note "lintian, desktop-file-validate and appstreamcli validate-tree found nothing; the manual describes each QUARRYDELVE_ variable"

root=$work/root
dpkg-deb -x "$DEB" "$root"
GAME=$root/usr/games/quarrydelve
mkdir -p "$work/tmp" "$work/ann" "$work/bob"

# A player with an XDG state folder of her own, and one with the default.
play_from_root "$work/ann" "$work/ann-state" "xdg-state-home"
[ -f "$work/ann-state/quarrydelve/run/imgui.ini" ] || fail "no imgui.ini in XDG_STATE_HOME"
grep -q '^\[Window\]\[quarrydelve\]$' "$work/ann-state/quarrydelve/run/imgui.ini" ||
  fail "imgui.ini keeps no panel"
[ -z "$(ls -A "$work/ann")" ] || fail "the game wrote into HOME though XDG_STATE_HOME is set"
play_from_root "$work/bob" "" "default-state"
[ -f "$work/bob/.local/state/quarrydelve/run/imgui.ini" ] || fail "no imgui.ini in ~/.local/state"
note "imgui.ini lands in each player's own state folder"

# Without a writable state folder the game still plays, from a scratch folder
# it removes afterwards: a home that cannot hold folders, and the games user's
# home, /usr/games, where nothing may be written.
plays_without_state_folder() {  # home, run name
  play_from_root "$1" "" "$2"
  [ -z "$(ls -A "$work/tmp")" ] || fail "$2: the scratch run folder was left behind"
  grep -q 'no writable state folder' "$work/stderr" || fail "$2: no note about the lost layout"
}
touch "$work/not-a-folder"
plays_without_state_folder "$work/not-a-folder" "home-not-a-folder"
plays_without_state_folder "$root/usr/games" "home-in-usr"
note "with no writable state folder it plays from a scratch folder and leaves none"
