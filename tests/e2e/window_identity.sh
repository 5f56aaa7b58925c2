#!/usr/bin/env bash
# The desktop knows the real game's window: its class and instance name
# (WM_CLASS) are the game's own and the desktop entry's StartupWMClass names
# them, the title stays "Game", and the window carries the packaged icon
# (_NET_WM_ICON) in every size of the icon theme, pixel for pixel. Started
# from a tree without the icons, the game carries on as ever, saying
# nothing, and the window has no icon.
set -euo pipefail
GAME=$(realpath "$1")
source "$(dirname "$0")/lib.sh"
require_display
source_tree=$(realpath "$(dirname "$0")/../..")
readonly ENTRY=$source_tree/packaging/org.example.quarrydelve.desktop
readonly THEME=$source_tree/art/icons/hicolor

# The icons of window $1 as "WIDTHxHEIGHT" lines, each followed by its pixels.
icons_of() {
  xprop -len 4000000 -id "$1" -f _NET_WM_ICON 32c _NET_WM_ICON | /usr/bin/python3 -c '
import sys
text = sys.stdin.read()
if "=" not in text:
    sys.exit(0)
values = [int(v) for v in text.split("=", 1)[1].replace(",", " ").split()]
while values:
    width, height = values[0], values[1]
    print(f"{width}x{height}", *values[2:2 + width * height])
    values = values[2 + width * height:]'
}

# The PNG $1 as an icon line: its size, then each pixel as ARGB.
icon_line() {
  convert "$1" -depth 8 rgba:- | /usr/bin/python3 -c '
import sys
size, data = sys.argv[1], sys.stdin.buffer.read()
pixels = [data[k + 3] << 24 | data[k] << 16 | data[k + 1] << 8 | data[k + 2]
          for k in range(0, len(data), 4)]
print(size, *pixels)' "$(identify -format %wx%h "$1")"
}

start_game .
wait_for_window
class=$(xprop -id "$window" WM_CLASS | sed -E 's/^WM_CLASS\(STRING\) = //')
wm_class=$(sed -n 's/^StartupWMClass=//p' "$ENTRY")
[ -n "$wm_class" ] || fail "the desktop entry names no StartupWMClass"
[ "$class" = "\"$wm_class\", \"$wm_class\"" ] ||
  fail "WM_CLASS is $class, not the desktop entry's $wm_class for instance and class"
[ "$(xdotool getwindowname "$window")" = Game ] || fail "the title is not Game"
note "WM_CLASS $class, the desktop entry's StartupWMClass=$wm_class"

icons_of "$window" >"$work/shown"
: >"$work/packaged"
for png in "$THEME"/*/apps/quarrydelve.png; do icon_line "$png" >>"$work/packaged"; done
[ -s "$work/packaged" ] || fail "no icons in $THEME"
sort "$work/shown" >"$work/shown.sorted"
sort "$work/packaged" >"$work/packaged.sorted"
sizes() { cut -d' ' -f1 "$1" | tr '\n' ' '; }
cmp -s "$work/shown.sorted" "$work/packaged.sorted" ||
  fail "the window's icons ($(sizes "$work/shown")) are not the theme's ($(sizes "$work/packaged"))"
note "the window carries the theme's icons: $(sizes "$work/shown")"
quit_with_escape
[ "$status" -eq 0 ] || fail "exit status $status after Escape"

# A tree with the game's data but no icons.
bare=$work/bare
mkdir -p "$bare/art" "$bare/run/art"
for part in shaders terrainFile; do ln -s "$source_tree/$part" "$bare/$part"; done
for part in background player terrain hostiles; do
  ln -s "$source_tree/art/$part" "$bare/art/$part"
done
ln -s "$source_tree/art/hostiles" "$bare/run/art/hostiles"
start_game "$bare/run"
wait_for_window
sleep 2
game_alive || fail "the game ended without the icons"
icons_of "$window" >"$work/shown"
[ ! -s "$work/shown" ] || fail "an icon without the icon files: $(sizes "$work/shown")"
quit_with_escape
[ "$status" -eq 0 ] || fail "exit status $status after Escape without the icons"
check_diagnostic_lines ''
check_no_sanitizer_report
[ ! -s "$work/stderr" ] || fail "said something without the icons: $(cat "$work/stderr")"
note "without the icon files the game plays on, silently, with no icon"
