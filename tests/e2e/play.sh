#!/usr/bin/env bash
# Plays the real game from its run folder (the working directory): the sky,
# the player where the main camera puts it once it stands, the panel, D moving
# the terrain left, Space moving it down and back, Escape ending with status 0,
# and the start-up output of exactly the tile sheet's hundred lines.
set -euo pipefail
GAME=$1
source "$(dirname "$0")/lib.sh"
# The key holds and the jump's shots below are timed against the frame rate
# they were tuned at, the game's own unpaced one.
export QUARRYDELVE_UNPACED=1
require_display
[ "$(xdotool getdisplaygeometry)" = "1920 1080" ] || fail "needs a 1920x1080 screen"

# The player's sprite rectangle on screen: 192 x 192 with its centre at (960, 790).
readonly PLAYER_X=864 PLAYER_Y=694
readonly SHEET=../art/player/playerAnim.png
# The level's rock fills the screen left of the cliff behind the start; the
# open air is the right half above the ground.
readonly OPEN_AIR=960x640+960+0

# True when the sky is the colour most pixels of the open air of picture $1 have.
sky_fills_open_air() {
  convert "$1" -crop "$OPEN_AIR" +repage "$work/air.png"
  [ "$(dominant_colour "$work/air.png")" = "$SKY" ]
}

# Waits until the screen shows frames: the sky fills the open air.
wait_for_open_sky() {
  wait_for_shot "$work/sky.png" "the sky colour never filled the open air" sky_fills_open_air
}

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

# Where the patch $3 of picture $1 (a crop geometry WxH+X+Y) is found again
# within the area $4 of picture $2, as "dx dy misfit": the shift from where the
# patch was, and the normalised root-mean-square difference at the best match.
patch_shift() {
  local patch=$3 area=$4 found at misfit
  convert "$1" -crop "$patch" +repage "$work/patch.png"
  convert "$2" -crop "$area" +repage "$work/area.png"
  found=$(compare -metric RMSE -dissimilarity-threshold 1 -subimage-search \
    "$work/area.png" "$work/patch.png" null: 2>&1 || true)
  at=${found##*@ } misfit=${found#*(} misfit=${misfit%%)*}
  local px py ax ay
  IFS=+ read -r _ px py <<<"$patch"
  IFS=+ read -r _ ax ay <<<"$area"
  echo "$(( ax + ${at%,*} - px )) $(( ay + ${at#*,} - py )) $misfit"
}

# Left-right shift of the ground under and around the player: rows below its
# feet, within the ground (88 px, under three rows) so no sky or drifting cloud
# gets in.
terrain_shift_x() { patch_shift "$1" "$2" 520x88+700+887 1920x88+0+887; }

# Up-down shift of the ground right under the player's sprite.
terrain_shift_y() { patch_shift "$1" "$2" 192x33+864+887 192x193+864+887; }

# Shift of the ground under the player within 50 px across and 30 px down,
# both ways at once.
terrain_shift_near() { patch_shift "$1" "$2" 320x60+800+887 420x90+750+887; }

# True when misfit $1 is a close match.
close_match() { awk -v m="$1" 'BEGIN { exit !(m < 0.05) }'; }

# Waits until two screenshots a moment apart show the ground under the player
# in the same place (it has landed and stopped); the last one is $1.
wait_until_still() {
  local deadline=$((SECONDS + 30)) dx dy misfit
  shot "$work/prev.png"
  while [ $SECONDS -lt $deadline ]; do
    sleep 0.2
    shot "$1"
    if [ "$(count_colour "$1" "$SKY" 92x32+914+887)" -lt 2944 ]; then
      read -r dx dy misfit < <(terrain_shift_x "$work/prev.png" "$1")
      [ "$dx" -eq 0 ] && close_match "$misfit" &&
        read -r dx dy misfit < <(terrain_shift_y "$work/prev.png" "$1") &&
        [ "$dy" -eq 0 ] && close_match "$misfit" && return
    fi
    cp "$1" "$work/prev.png"
  done
  fail "the player never came to rest on the ground"
}

start_game .
wait_for_window
wait_for_open_sky
note "frames are on screen"

wait_until_still "$work/standing.png"
sky_fills_open_air "$work/standing.png" || fail "the sky does not fill the open air"
panel=$(( $(count_colour "$work/standing.png" "$TITLE_BAR") +
          $(count_colour "$work/standing.png" "$TITLE_BAR_IDLE") ))
[ "$panel" -gt 2000 ] || fail "no panel title bar on screen ($panel pixels)"
note "the sky fills the open air and the panel is drawn"

here=$(idle_mismatch "$work/standing.png" $PLAYER_X $PLAYER_Y)
[ "$(opaque_pixels "$work/frame0.png")" -gt 1000 ] || fail "the idle frame is see-through"
elsewhere=$(idle_mismatch "$work/standing.png" $((PLAYER_X + 300)) $PLAYER_Y)
note "idle frame mismatch: $here pixels at the player's place, $elsewhere beside it"
[ "$here" -lt 400 ] || fail "the player's sprite is not centred at (960, 790)"
[ "$elsewhere" -gt 2000 ] || fail "the sprite check cannot tell the player from the scene"

hold d 0.5
wait_until_still "$work/walked.png"
read -r dx dy misfit < <(terrain_shift_x "$work/standing.png" "$work/walked.png")
note "after holding D the terrain moved $dx px across (misfit $misfit)"
close_match "$misfit" || fail "the ground under the player was not found again after D"
[ "$dx" -le -20 ] || fail "holding D did not move the terrain left"

# Screenshots stall the game's frames. A stalled frame at the landing (up to
# 0.1 s of falling) can carry the player's box deeper into the floor than it
# overlaps across, so the floor pushes it aside and it sinks in: shoot during
# the first half second of the jump only, and let it land undisturbed.
hold space 0.05
rise_end=$(( $(date +%s%N) + 450000000 ))
shots=0
while [ "$(date +%s%N)" -lt "$rise_end" ]; do
  shots=$((shots + 1))
  shot "$work/air$shots.png"
done
sleep 1
deepest=0
for n in $(seq "$shots"); do
  read -r dx dy misfit < <(terrain_shift_y "$work/walked.png" "$work/air$n.png")
  close_match "$misfit" && [ "$dy" -gt "$deepest" ] && deepest=$dy
done
note "during the jump the ground moved down by up to $deepest px"
[ "$deepest" -ge 30 ] || fail "Space did not move the terrain down"
wait_until_still "$work/landed.png"
# Landing may nudge the player sideways (a block under one end of its box,
# reached deeper than it overlaps across, pushes it aside; the slower the
# frames, the deeper), never up or down.
read -r dx dy misfit < <(terrain_shift_near "$work/walked.png" "$work/landed.png")
close_match "$misfit" || fail "after the jump the ground under the player is not where it was"
[ "$dy" -eq 0 ] || fail "after the jump the ground is $dy px off"
note "and back (${dx} px across)"

quit_with_escape
[ "$status" -eq 0 ] || fail "exit status $status after Escape"
check_diagnostic_lines ""
check_no_sanitizer_report
note "Escape ended the game with status 0; output: the hundred tile-sheet lines only"
