#!/usr/bin/env bash
# Starts the game by the command $1 from the working folder (the binary in
# its build folder, or the installed command from anywhere): the level shows,
# drawn from its sheets (the earth and the grass of the terrain sheet, with
# the sky behind), not black boxes or an empty sky, and Escape ends it with
# status 0. The installed package's own test runs this too.
set -euo pipefail
GAME=$1
source "$(dirname "$0")/lib.sh"
require_display
[ "$(xdotool getdisplaygeometry)" = "1920 1080" ] || fail "needs a 1920x1080 screen"

readonly EARTH="144,92,54" GRASS="80,170,60"  # the terrain sheet's two main colours
# At the start the rock fills the left of the screen and the ground the
# bottom (about 800000 earth pixels in all), under a strip of grass
# (about 6000) and the open sky (about 700000).
readonly MIN_EARTH=200000 MIN_GRASS=2000 MIN_SKY=200000

# True when picture $1 shows the level's earth and grass, and the sky.
level_drawn() {
  [ "$(count_colour "$1" "$EARTH")" -gt "$MIN_EARTH" ] &&
    [ "$(count_colour "$1" "$GRASS")" -gt "$MIN_GRASS" ] &&
    [ "$(count_colour "$1" "$SKY")" -gt "$MIN_SKY" ]
}

start_game "$PWD"
wait_for_window
wait_for_shot "$work/level.png" "the level's earth, grass and sky never all showed" level_drawn
note "the level showed: $(count_colour "$work/level.png" "$EARTH") earth, $(count_colour "$work/level.png" "$GRASS") grass and $(count_colour "$work/level.png" "$SKY") sky pixels"
quit_with_escape
[ "$status" -eq 0 ] || fail "exit status $status after Escape: $(cat "$work/stderr")"
note "Escape ended it with status 0"
