#!/usr/bin/env bash
# Plays the real game from its run folder (the working directory): the sky,
# the player where the main camera puts it once it stands, the panel, D moving
# the terrain left, Space moving it down and back, Escape ending with status 0,
# and the start-up output of exactly the tile sheet's hundred lines.
set -euo pipefail
GAME=$1
source "$(dirname "$0")/lib.sh"
require_display
[ "$(xdotool getdisplaygeometry)" = "1920 1080" ] || fail "needs a 1920x1080 screen"

# The player's sprite rectangle on screen: 192 x 192 with its centre at (960, 790).
readonly PLAYER_X=864 PLAYER_Y=694
readonly SHEET=../art/player/playerAnim.png

# Differing pixels between the player's place in screenshot $1 (top-left at
# $2, $3) and the best of the six idle frames drawn over it; see-through
# texels (alpha below one half) keep what lies behind, as the shader does.
idle_mismatch() {
  local cells cw ch best=999999 k n
  cells=$(identify -format '%w %h' "$SHEET")
  cw=$(( ${cells% *} / 10 )) ch=$(( ${cells#* } / 12 ))
  convert "$1" -crop "192x192+$2+$3" +repage "$work/place.png"
  for k in 0 1 2 3 4 5; do  # tiles 50 to 55 show row 4, columns 0 to 5
    convert "$SHEET" -crop "${cw}x${ch}+$((k * cw))+$((4 * ch))" +repage -filter point \
      -resize '192x192!' -channel A -threshold 50% +channel "$work/frame$k.png"
    convert "$work/place.png" "$work/frame$k.png" -composite "$work/drawn.png"
    n=$(compare -metric AE -fuzz 3% "$work/place.png" "$work/drawn.png" null: 2>&1 || true)
    n=${n%% *}
    [ "${n%.*}" -lt "$best" ] && best=${n%.*}
  done
  echo "$best"
}

opaque_pixels() {  # of frame picture $1
  convert "$1" -alpha extract -threshold 50% -format "%[fx:int(mean*w*h+.5)]" info:
}

# Shift along one axis of the pattern of picture $1 found again in picture $2:
# both are reduced to a one-pixel profile; $3 is the patch of $1 to look for
# (a crop geometry of the profile) and $4 its offset along the axis.
profile_shift() {
  local found
  convert "$1" -crop "$3" +repage "$work/patch.png"
  found=$(compare -metric RMSE -subimage-search "$2" "$work/patch.png" null: 2>&1 || true)
  found=${found##*@ }
  if [ "$5" = x ]; then echo $(( ${found%,*} - $4 )); else echo $(( ${found#*,} - $4 )); fi
}

# Left-right shift of everything from row 600 down (terrain, not the panel).
terrain_shift_x() {
  convert "$1" -crop 1920x480+0+600 +repage -scale '1920x1!' "$work/a.png"
  convert "$2" -crop 1920x480+0+600 +repage -scale '1920x1!' "$work/b.png"
  profile_shift "$work/a.png" "$work/b.png" 960x1+480+0 480 x
}

# Up-down shift of the ground line under the player, right of its sprite.
terrain_shift_y() {
  convert "$1" -crop 820x580+1100+500 +repage -scale '1x580!' "$work/a.png"
  convert "$2" -crop 820x580+1100+500 +repage -scale '1x580!' "$work/b.png"
  profile_shift "$work/a.png" "$work/b.png" 1x140+0+260 260 y
}

# Differing pixels of region $3 (a crop geometry) between pictures $1 and $2.
region_difference() {
  convert "$1" -crop "$3" +repage "$work/r1.png"
  convert "$2" -crop "$3" +repage "$work/r2.png"
  local n
  n=$(compare -metric AE -fuzz 3% "$work/r1.png" "$work/r2.png" null: 2>&1 || true)
  echo "${n%% *}"
}

# Waits until two screenshots a moment apart show the same ground under the
# player's feet (it has landed and stopped); the last one is $1.
wait_until_still() {
  local deadline=$((SECONDS + 30)) n
  shot "$work/prev.png"
  while [ $SECONDS -lt $deadline ]; do
    sleep 0.3
    shot "$1"
    n=$(region_difference "$work/prev.png" "$1" 1920x194+0+886)
    [ "$(count_colour "$1" "$SKY" 92x32+914+887)" -lt 2944 ] && [ "$n" -lt 50 ] && return
    cp "$1" "$work/prev.png"
  done
  fail "the player never came to rest on the ground"
}

start_game .
wait_for_window
wait_for_sky
note "frames are on screen"

wait_until_still "$work/standing.png"
[ "$(dominant_colour "$work/standing.png")" = "$SKY" ] || fail "the sky does not fill the screen"
panel=$(( $(count_colour "$work/standing.png" "$TITLE_BAR") +
          $(count_colour "$work/standing.png" "$TITLE_BAR_IDLE") ))
[ "$panel" -gt 2000 ] || fail "no panel title bar on screen ($panel pixels)"
note "the sky fills the screen and the panel is drawn"

here=$(idle_mismatch "$work/standing.png" $PLAYER_X $PLAYER_Y)
[ "$(opaque_pixels "$work/frame0.png")" -gt 1000 ] || fail "the idle frame is see-through"
elsewhere=$(idle_mismatch "$work/standing.png" $((PLAYER_X + 300)) $PLAYER_Y)
note "idle frame mismatch: $here pixels at the player's place, $elsewhere beside it"
[ "$here" -lt 400 ] || fail "the player's sprite is not centred at (960, 790)"
[ "$elsewhere" -gt 2000 ] || fail "the sprite check cannot tell the player from the scene"

hold d 0.5
wait_until_still "$work/walked.png"
dx=$(terrain_shift_x "$work/standing.png" "$work/walked.png")
note "after holding D the terrain moved $dx px across"
[ "$dx" -le -20 ] || fail "holding D did not move the terrain left"

deepest=0
hold space 0.05
for _ in $(seq 12); do
  shot "$work/air.png"
  dy=$(terrain_shift_y "$work/walked.png" "$work/air.png")
  [ "$dy" -gt "$deepest" ] && deepest=$dy
done
note "during the jump the terrain moved down by up to $deepest px"
[ "$deepest" -ge 30 ] || fail "Space did not move the terrain down"
wait_until_still "$work/landed.png"
dy=$(terrain_shift_y "$work/walked.png" "$work/landed.png")
[ "${dy#-}" -le 2 ] || fail "after the jump the terrain is $dy px off where it was"
note "and back"

quit_with_escape
[ "$status" -eq 0 ] || fail "exit status $status after Escape"
check_diagnostic_lines ""
check_no_sanitizer_report
note "Escape ended the game with status 0; output: the hundred tile-sheet lines only"
