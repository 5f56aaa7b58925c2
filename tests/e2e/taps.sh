#!/usr/bin/env bash
# Short presses reach the explorer at any frame rate: the real game from its
# run folder (the working directory), held to 10, 30 and 60 frames a second,
# gets taps of Space through the X server, each shorter than a frame and
# starting at a seeded, varied moment, so most begin and end between two
# event polls; every tap must start a jump. Then a 20 ms tap of Escape must
# end the game with status 0. E2E_SEED sets the timings' seed (23 by default).
set -euo pipefail
GAME=$1
source "$(dirname "$0")/lib.sh"
require_display
[ "$(xdotool getdisplaygeometry)" = "1920 1080" ] || fail "needs a 1920x1080 screen"

readonly SEED=${E2E_SEED:-23}
readonly TAPS_PER_RATE=6
readonly GRASS="128,208,82"  # the top row of the ground's grass
# The explorer stands with its feet on row 886, centred at x = 960: the row
# there is grass while it stands, and none of the 24 rows below it is grass
# once a jump has lifted it (and the camera with it) more than that.
readonly FEET_ROW=92x1+914+886 BELOW_FEET=92x24+914+886

# Grass pixels in the part $1 of the screen.
grass_in() {
  import -window root -crop "$1" "$work/crop.png"
  count_colour "$work/crop.png" "$GRASS"
}

standing() { [ "$(grass_in "$FEET_ROW")" -gt 60 ]; }
airborne() { [ "$(grass_in "$BELOW_FEET")" -eq 0 ]; }

# Waits up to $2 ms for condition $1; false when it never held.
within() {
  local deadline=$(( $(date +%s%N) + $2 * 1000000 ))
  while [ "$(date +%s%N)" -lt "$deadline" ]; do
    "$1" && return
  done
  "$1"
}

# A random whole number of milliseconds from $1 to $2, from the seeded RANDOM.
ms_between() { echo $(( $1 + RANDOM % ($2 - $1 + 1) )); }

seconds() { printf '0.%03d' "$1"; }  # of $1 milliseconds below one second

# Plays at $1 frames a second: taps Space $TAPS_PER_RATE times, each $2 to $3
# ms long, waiting for the explorer to stand before each and for it to rise
# after; then quits with a tap of Escape.
taps_at() {
  local rate=$1 shortest=$2 longest=$3 frame_ms=$((1000 / $1)) tap hold phase holds=
  QUARRYDELVE_FRAME_RATE=$rate start_game .
  wait_for_window
  within standing 30000 || fail "at $rate frames a second the explorer never stood on the ground"
  for tap in $(seq "$TAPS_PER_RATE"); do
    hold=$(ms_between "$shortest" "$longest")
    holds+=" $hold"
    phase=$(ms_between 0 "$frame_ms")
    sleep "$(seconds "$phase")"
    if [ "$hold" -eq 0 ]; then
      xdotool key --delay 0 space  # press and release back to back
    else
      xdotool keydown --delay 0 space sleep "$(seconds "$hold")" keyup --delay 0 space
    fi
    within airborne 1500 ||
      fail "at $rate frames a second tap $tap of Space ($hold ms, $phase ms in) did not jump"
    within standing 3000 || fail "at $rate frames a second the explorer did not land after tap $tap"
  done
  note "at $rate frames a second every tap of Space jumped (ms:$holds)"

  xdotool keydown --delay 0 Escape sleep 0.02 keyup --delay 0 Escape
  local deadline=$((SECONDS + 10))
  while game_alive && [ $SECONDS -lt $deadline ]; do sleep 0.05; done
  game_alive && fail "at $rate frames a second a 20 ms tap of Escape did not end the game"
  status=0
  wait "$game_pid" || status=$?
  game_pid=$GAME_PID_NONE
  [ "$status" -eq 0 ] || fail "exit status $status after Escape"
  check_no_sanitizer_report
  note "at $rate frames a second a 20 ms tap of Escape ended the game"
}

RANDOM=$SEED
note "seed $SEED"
taps_at 10 20 60  # a 100 ms frame; the 30 ms taps of the report among them
taps_at 30 3 20   # a 33 ms frame
taps_at 60 0 8    # a 17 ms frame; 0 is xdotool's back-to-back press and release
