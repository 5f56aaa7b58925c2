# Shared by the runs that check the panel's layout file: a run folder of the
# game's own beside links to the source tree's data (as the launcher lays it
# out), the panel dragged by its title bar with the real pointer, and the
# panel's place as the layout file keeps it. Sourced after lib.sh.

readonly SOURCE_TREE=$(realpath "$(dirname "${BASH_SOURCE[0]}")/../..")
# The panel's title bar at its first place at 1920 x 1080 (the panel's top-left
# is 60, 60), and where the drag below leaves the panel's top-left.
readonly GRAB_X=200 GRAB_Y=69
readonly DRAG_X=300 DRAG_Y=240
readonly DRAGGED_POS="$((60 + DRAG_X)),$((60 + DRAG_Y))"

# Makes $1 a game home: links to the data, and its run folder $1/run (which
# may be there already, a mount point for instance).
make_game_home() {
  mkdir -p "$1/run"
  for part in shaders art terrainFile; do ln -sfn "$SOURCE_TREE/$part" "$1/$part"; done
  ln -sfn "$SOURCE_TREE/art" "$1/run/art"
}

# The number of pixels of the panel's title bar, focused or not, in picture $1.
title_bar_pixels() {
  echo $(( $(count_colour "$1" "$TITLE_BAR") + $(count_colour "$1" "$TITLE_BAR_IDLE") ))
}

panel_drawn() { [ "$(title_bar_pixels "$1")" -gt 2000 ]; }

# Waits until the game's frames show the panel.
wait_for_panel() { wait_for_shot "$work/panel.png" "the panel was never drawn" panel_drawn; }

# Drags the panel by its title bar with the real pointer through the X
# server, in steps the game's frames can follow, and lets go.
drag_panel() {
  xdotool mousemove --sync "$GRAB_X" "$GRAB_Y"
  sleep 0.3
  xdotool mousedown 1
  sleep 0.3
  local step
  for step in 1 2 3 4; do
    xdotool mousemove --sync $((GRAB_X + DRAG_X * step / 4)) $((GRAB_Y + DRAG_Y * step / 4))
    sleep 0.15
  done
  sleep 0.3
  xdotool mouseup 1
  sleep 0.2
  xdotool mousemove --sync 1900 1000  # off the panel
}

# The panel's place "x,y" as layout file $1 keeps it, empty for none.
saved_place() {
  awk '/^\[Window\]\[quarrydelve\]$/ { inside = 1; next }
       /^\[/ { inside = 0 }
       inside && /^Pos=/ { sub(/^Pos=/, ""); print; exit }' "$1" 2>/dev/null || true
}

# Waits up to $1 seconds for the game to end; its exit status becomes $status.
wait_for_end() {
  local deadline=$((SECONDS + $1))
  while game_alive && [ $SECONDS -lt $deadline ]; do sleep 0.05; done
  game_alive && return 1
  status=0
  wait "$game_pid" 2>/dev/null || status=$?  # without the shell's note of the signal
  game_pid=$GAME_PID_NONE
}
