#!/usr/bin/env bash
# The jump preview in the real game: hidden at start; F2 shows the arcs and
# the figures' panel; the standing arc rises as high as the real jump from the
# start plateau then does, and that jump lands where the arc ends; in a
# window the arc still reads; F2 hides it again. Set E2E_KEEP to a folder to keep the screenshots (preview.png is
# the preview on).
set -euo pipefail
GAME=$1
source "$(dirname "$0")/lib.sh"
require_display
[ "$(xdotool getdisplaygeometry)" = "1920 1080" ] || fail "needs a 1920x1080 screen"

readonly LINE="255,236,140"  # JumpPreview::lineColour
readonly FEET_X=960 FEET_Y=886  # the explorer's feet on screen: its centre is at (960, 790)
# The stone ledge right of both arcs, above the plateau: where the terrain's
# shift is read (the ground itself leaves the screen at the jump's top).
readonly GROUND=180x50+1250+636 GROUND_AREA=180x300+1250+636

line_pixels() { count_colour "$1" "$LINE" ${2:+"$2"}; }

# The y of the topmost line pixel within crop $2 of picture $1, in screen rows.
top_line_row() {
  local crop=$2 y0
  IFS=+ read -r _ _ y0 <<<"$crop"
  convert "$1" -crop "$crop" +repage -fill black +opaque "rgb($LINE)" -fill white -opaque "rgb($LINE)" \
    txt:- | awk -F'[,:]' -v y0="$y0" '/#FFFFFF/ { y = $2 + y0; if (min == "" || y < min) min = y } END { print min }'
}

# How far the ledge lies below where it lay in picture $1,
# in picture $2, and the misfit of the match.
ground_drop() {
  local found at misfit
  convert "$1" -crop "$GROUND" +repage "$work/patch.png"
  convert "$2" -crop "$GROUND_AREA" +repage "$work/area.png"
  found=$(compare -metric RMSE -dissimilarity-threshold 1 -subimage-search \
    "$work/area.png" "$work/patch.png" null: 2>&1 || true)
  at=${found##*@ } misfit=${found#*(} misfit=${misfit%%)*}
  echo "${at#*,} $misfit"
}

# True when the sky is the colour most pixels of the open air (the screen's
# right half above the ground) of picture $1 have.
sky_fills_open_air() {
  convert "$1" -crop 960x640+960+0 +repage "$work/air.png"
  [ "$(dominant_colour "$work/air.png")" = "$SKY" ]
}

close_match() { awk -v m="$1" 'BEGIN { exit !(m < 0.05) }'; }

# Waits until two screenshots half a second apart show the ledge alike: the
# explorer stands; the last one is $1.
wait_until_standing() {
  local deadline=$((SECONDS + 30)) drop misfit
  shot "$work/before.png"
  while [ $SECONDS -lt $deadline ]; do
    sleep 0.5
    shot "$1"
    read -r drop misfit < <(ground_drop "$work/before.png" "$1")
    [ "$drop" -eq 0 ] && close_match "$misfit" && return
    cp "$1" "$work/before.png"
  done
  fail "the explorer never came to rest"
}

start_game .
wait_for_window
wait_for_shot "$work/sky.png" "the sky never filled the open air" sky_fills_open_air
wait_until_standing "$work/off.png"
[ "$(line_pixels "$work/off.png")" -eq 0 ] || fail "the preview shows before F2"
note "no preview at start"

xdotool key F2
sleep 0.5
wait_until_standing "$work/preview.png"
lines=$(line_pixels "$work/preview.png")
[ "$lines" -gt 1000 ] || fail "F2 drew no arcs ($lines line pixels)"
[ "$(count_colour "$work/preview.png" "$TITLE_BAR_IDLE")" -gt 0 ] ||
  [ "$(count_colour "$work/preview.png" "$TITLE_BAR")" -gt 0 ] || fail "no panel"
# The standing arc runs straight up from the feet; its landing mark lies across them.
top=$(top_line_row "$work/preview.png" "5x700+$((FEET_X - 2))+$((FEET_Y - 650))")
[ -n "$top" ] || fail "no standing arc above the feet"
height=$((FEET_Y - top))
mark=$(line_pixels "$work/preview.png" "20x4+$((FEET_X - 10))+$((FEET_Y - 2))")
note "F2: $lines line pixels, the standing arc $height px high, $mark pixels of its mark at the feet"
[ "$height" -ge 100 ] && [ "$height" -le 400 ] || fail "the standing arc is $height px high"

# The real jump: the terrain drops on screen by the rise.
xdotool key space
end=$(( $(date +%s%N) + 1300000000 )) shots=0
while [ "$(date +%s%N)" -lt "$end" ]; do
  shots=$((shots + 1))
  shot "$work/air$shots.png"
done
highest=0
for n in $(seq "$shots"); do
  read -r drop misfit < <(ground_drop "$work/preview.png" "$work/air$n.png")
  close_match "$misfit" && [ "$drop" -gt "$highest" ] && highest=$drop
done
note "the real jump rose $highest px in $shots screenshots"
# Screenshots land between frames, so the highest one may miss the top by a few pixels.
[ "$highest" -le $((height + 4)) ] && [ "$highest" -ge $((height - 12)) ] ||
  fail "the real jump rose $highest px, the arc $height px"
[ "$mark" -ge 20 ] || fail "before the jump no landing mark at the feet"
wait_until_standing "$work/landed.png"
read -r drop misfit < <(ground_drop "$work/preview.png" "$work/landed.png")
close_match "$misfit" && [ "$drop" -eq 0 ] || fail "the jump landed $drop px off the arc's end"
mark=$(line_pixels "$work/landed.png" "20x4+$((FEET_X - 10))+$((FEET_Y - 2))")
[ "$mark" -ge 20 ] || fail "after landing the arc's mark is not at the feet"
note "it landed where the arc ends"

# In a window (F11: 1280 x 720, the picture at two thirds) the standing arc
# still shows its light line between dark edges, near its top (above the
# explorer's sprite, where only sky or cloud lies behind).
xdotool key F11
sleep 2
import -window "$window" "$work/window.png"
# The line's pixels (L), the edge's (D) and others (.) along crop $1 of the window's shot.
line_profile() {
  convert "$work/window.png" -crop "$1" +repage txt:- |
    awk -F'[()]' 'NR > 1 { split($2, c, ",");
      if (c[1] > 240 && c[2] > 225 && c[3] > 120 && c[3] < 160) printf "L"
      else if (c[1] < 80 && c[2] < 80 && c[3] < 90) printf "D"
      else printf "." }'
}
standing=$(line_profile "21x1+$((FEET_X * 2 / 3 - 10))+$(( (FEET_Y - height + 3) * 2 / 3 ))")
# The running arc three quarters up its rise, right of the explorer's sprite.
running=$(line_profile "60x1+$((FEET_X * 2 / 3 + 70))+$(( (FEET_Y - height * 3 / 4) * 2 / 3 ))")
note "in a window, across the standing arc: $standing; across the running one: $running"
for profile in "$standing" "$running"; do
  [[ "$profile" =~ ^[^L]*DL{1,3}D[^L]*$ ]] || fail "in a window an arc is not one light line between dark edges"
done
xdotool key F11
sleep 2

xdotool key F2
sleep 0.5
shot "$work/hidden.png"
[ "$(line_pixels "$work/hidden.png")" -eq 0 ] || fail "F2 did not hide the preview"
note "F2 hid it"

quit_with_escape
[ "$status" -eq 0 ] || fail "exit status $status after Escape"
check_no_sanitizer_report
