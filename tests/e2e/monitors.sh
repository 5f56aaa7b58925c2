#!/usr/bin/env bash
# Plays the real game on two real RandR monitors of an Xorg server with the
# dummy driver: a 1920 x 1080 primary at 60 Hz and a 1024 x 576 monitor at
# 120 Hz to its right (fewer pixels a second than the primary, so a machine
# that draws the one draws the other), with a desktop work area that keeps a
# 48-pixel bar across the top, as a panel would. The game starts full screen
# on the primary; F11 makes a window centred in the primary's work area;
# moved mostly onto the second monitor it is paced at 120 frames a second,
# and F11 fills that monitor, at its own mode; F11 again makes a window
# centred in its work area, shrunk to fit. Switched off while the game fills
# it or its window is on it, the game goes on on the primary (full screen if
# it was), with the level, the explorer and the tuned values as they were;
# plugged in again, it moves nothing. The paced rate is counted from the
# times of the game's buffer swaps. Needs root for Xorg; skips (77) when Xorg
# cannot start.
set -euo pipefail
GAME=$(realpath "$1")
source "$(dirname "$0")/lib.sh"

readonly PRIMARY=DUMMY0 SECOND=DUMMY1
readonly SECOND_W=1024 SECOND_H=576
readonly BAR=48  # the work area's top bar, across both monitors
# Frames a second, counted over the last second: paced to 60 Hz it is 40 to
# 66, to 120 Hz 80 to 132 (a busy machine may not draw all 120 in llvmpipe).
readonly SLOW=60 FAST=120

xorg_pid=""
stop_xorg() {
  if [ -n "$xorg_pid" ]; then
    kill "$xorg_pid" 2>/dev/null || true
    wait "$xorg_pid" 2>/dev/null || true
  fi
}
# The game, then Xorg, then the rest of lib.sh's own clean-up.
lib_cleanup=$(trap -p EXIT | sed -E "s/^trap -- '(.*)' EXIT$/\1/")
trap "stop_game; stop_xorg; $lib_cleanup" EXIT

skip() { echo "SKIP: $*"; exit 77; }

# Starts Xorg with the dummy driver on the first free display from :170 to :179.
start_xorg() {
  [ "$(id -u)" -eq 0 ] || skip "Xorg with a configuration of its own needs root"
  command -v Xorg >/dev/null || skip "no Xorg (xserver-xorg-core)"
  [ -e /usr/lib/xorg/modules/drivers/dummy_drv.so ] ||
    skip "no dummy driver (xserver-xorg-video-dummy)"
  cat >"$work/xorg.conf" <<'EOF'
Section "ServerFlags"
    Option "AutoAddDevices" "false"
    Option "DontVTSwitch" "true"
EndSection
Section "Device"
    Identifier "dummy"
    Driver "dummy"
    VideoRam 256000
EndSection
Section "Screen"
    Identifier "screen"
    Device "dummy"
    DefaultDepth 24
    SubSection "Display"
        Depth 24
        Virtual 8192 4096
    EndSubSection
EndSection
EOF
  local n
  for n in $(seq 170 179); do
    [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] && continue
    Xorg ":$n" -config "$work/xorg.conf" -noreset -nolisten tcp \
      -logfile "$work/xorg-$n.log" >"$work/xorg-$n.out" 2>&1 &
    xorg_pid=$!
    for _ in $(seq 100); do
      [ -e "/tmp/.X11-unix/X$n" ] && { export DISPLAY=":$n"; return; }
      kill -0 "$xorg_pid" 2>/dev/null || break
      sleep 0.1
    done
    stop_xorg
    xorg_pid=""
  done
  skip "Xorg did not start: $(tail -n 5 "$work"/xorg-*.out 2>/dev/null)"
}

# Adds a mode $1 x $2 at exactly $3 Hz (a frame of 160 + $1 by 30 + $2 dots).
add_mode() {
  local width=$1 height=$2 rate=$3 htotal=$(($1 + 160)) vtotal=$(($2 + 30))
  local clock
  clock=$(awk "BEGIN { printf \"%.4f\", $htotal * $vtotal * $rate / 1e6 }")
  xrandr --newmode "${width}x${height}_$rate" "$clock" "$width" $((width + 48)) $((width + 80)) \
    "$htotal" "$height" $((height + 3)) $((height + 8)) "$vtotal" +hsync +vsync
}

plug_in_second() {
  xrandr --output "$SECOND" --mode "${SECOND_W}x${SECOND_H}_120" --right-of "$PRIMARY"
}

# The two monitors, and a desktop's work area (work_area.c).
set_up_monitors() {
  add_mode 1920 1080 60
  add_mode "$SECOND_W" "$SECOND_H" 120
  xrandr --addmode "$PRIMARY" 1920x1080_60
  xrandr --addmode "$SECOND" "${SECOND_W}x${SECOND_H}_120"
  xrandr --output "$PRIMARY" --mode 1920x1080_60 --primary
  plug_in_second
  "$work/work_area" 0 "$BAR" $((1920 + SECOND_W)) $((1080 - BAR))
}

# "x y width height full|window" of the game's window.
geometry() {
  xwininfo -id "$window" | awk '
    /Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
    /Width:/ { w = $NF } /Height:/ { h = $NF }
    /Override Redirect State/ { full = $NF == "yes" ? "full" : "window" }
    END { print x, y, w, h, full }'
}

# Waits up to 10 s for the window to be at geometry "$1"; else fails with $2.
wait_for_geometry() {
  local deadline=$((SECONDS + 10))
  while [ $SECONDS -lt $deadline ]; do
    [ "$(geometry)" = "$1" ] && return
    sleep 0.1
  done
  fail "$2: the window is at $(geometry), not $1"
}

# Frames the game swapped in the last second of a 1.5 s wait.
frames_a_second() {
  sleep 1.5
  /usr/bin/python3 -c '
import sys
times = [float(line) for line in open(sys.argv[1])]
print(sum(1 for t in times if t > times[-1] - 1.0))' "$work/swaps"
}

# Fails with $2 unless the game now shows about $1 frames a second.
expect_rate() {
  local rate least=$(($1 * 2 / 3)) most=$(($1 * 11 / 10))
  rate=$(frames_a_second)
  [ "$rate" -ge "$least" ] && [ "$rate" -le "$most" ] ||
    fail "$2: $rate frames a second, not $1 ($least to $most)"
  note "$2: $rate frames a second"
}

press() {
  xdotool windowfocus --sync "$window"
  xdotool key --delay 0 "$1"
}

# What must stay when a monitor goes: the level and the explorer where it
# walked to, with the values it was built with. The camera keeps the explorer
# mid-screen, so the scenery shows where it is: the x of the cliff's edge
# behind it (the leftmost sky pixel over rows below the panel, which clouds
# cannot all cover) and the ground under it, full screen on the primary.
readonly GROUND=1920x170+0+910
cliff_edge() {
  local y x edge=1920
  for y in 400 500 600 700 800; do
    x=$(convert "$1" -crop 1920x1+0+$y +repage txt:- | grep -m1 -i '#59B2FF' | cut -d, -f1 || true)
    [ -n "$x" ] && [ "$x" -lt "$edge" ] && edge=$x
  done
  echo "$edge"
}
keep_scene() {
  shot "$work/$1.png"
  convert "$work/$1.png" -crop "$GROUND" +repage "$work/$1-ground.png"
  cliff_edge "$work/$1.png" >"$work/$1-edge"
}
expect_scene_kept() {
  keep_scene now
  local differ
  differ=$(compare -metric AE "$work/start-ground.png" "$work/now-ground.png" null: 2>&1 || true)
  [ "$differ" = 0 ] || fail "$1: the ground changed ($differ pixels)"
  [ "$(cat "$work/now-edge")" = "$(cat "$work/start-edge")" ] ||
    fail "$1: the cliff's edge is at x $(cat "$work/now-edge"), not $(cat "$work/start-edge")"
}

start_xorg
cc -shared -fPIC -O2 -o "$work/swap_times.so" "$(dirname "$0")/swap_times.c" -ldl
cc -O2 -o "$work/work_area" "$(dirname "$0")/work_area.c" -lX11
set_up_monitors
note "Xorg on $DISPLAY: $(xrandr --listmonitors | tail -n +2 | tr -s ' ' | tr '\n' ';')"

# The preloaded swap clock must not upset AddressSanitizer's own check.
export ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0
SWAP_TIMES=$work/swaps LD_PRELOAD=$work/swap_times.so start_game .
wait_for_window
wait_for_geometry "0 0 1920 1080 full" "at start"
expect_rate $SLOW "full screen on the primary"
# The explorer walks off its start, so a scene built anew would show.
hold d 1
sleep 1
keep_scene start
[ "$(cat "$work/start-edge")" -lt 800 ] ||
  fail "the explorer did not walk: the cliff's edge is at x $(cat "$work/start-edge")"

# Windows are centred in the work area, below the bar: the first one 1280 x
# 720, shrunk on the second monitor to its work area, and kept so.
readonly ON_PRIMARY="320 $((BAR + (1080 - BAR - 720) / 2)) 1280 720 window"
readonly FILLS_SECOND="1920 0 $SECOND_W $SECOND_H full"
readonly SHRUNK="$SECOND_W $((SECOND_H - BAR))"
readonly KEPT_X=$(((1920 - SECOND_W) / 2)) KEPT_Y=$((BAR + (1080 - SECOND_H) / 2))
readonly KEPT_ON_PRIMARY="$KEPT_X $KEPT_Y $SHRUNK window"
press F11
wait_for_geometry "$ON_PRIMARY" "F11 from full screen"
expect_rate $SLOW "a window on the primary"

# Its corner on the primary, the larger part (more pixels) on the second monitor.
xdotool windowmove "$window" 1700 300
wait_for_geometry "1700 300 1280 720 window" "moved"
expect_rate $FAST "a window mostly on the 120 Hz monitor"
press F11
wait_for_geometry "$FILLS_SECOND" "F11 with the window mostly on the second monitor"
expect_rate $FAST "full screen on the 120 Hz monitor"
press F11
wait_for_geometry "1920 $BAR $SHRUNK window" "F11 back from the second monitor"
expect_rate $FAST "a window on the 120 Hz monitor"

press F11
wait_for_geometry "$FILLS_SECOND" "F11 on the second monitor again"
xrandr --output "$SECOND" --off
wait_for_geometry "0 0 1920 1080 full" "the filled monitor switched off"
game_alive || fail "the game ended when the monitor it filled went away"
expect_rate $SLOW "full screen on the primary after the second went away"
expect_scene_kept "the filled monitor switched off"
plug_in_second
sleep 1
wait_for_geometry "0 0 1920 1080 full" "a monitor plugged in"
expect_rate $SLOW "a monitor plugged in"

# Its window wholly on the second monitor when it goes: moved to the primary.
press F11
wait_for_geometry "$KEPT_ON_PRIMARY" "F11 on the primary, at the kept size"
xdotool windowmove "$window" 1920 "$BAR"
wait_for_geometry "1920 $BAR $SHRUNK window" "moved onto the second monitor"
expect_rate $FAST "a window wholly on the 120 Hz monitor"
xrandr --output "$SECOND" --off
wait_for_geometry "$KEPT_ON_PRIMARY" "the window's monitor switched off"
expect_rate $SLOW "a window moved to the primary"

quit_with_escape
[ "$status" -eq 0 ] || fail "exit status $status after Escape"
check_no_sanitizer_report
note "full screen where the window is, paced there; a monitor gone leaves the game on the primary"
