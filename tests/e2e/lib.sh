# Shared by the end-to-end runs: start the real game under the X display,
# drive it with key events through the X server and read screenshots back.
# Sourced by the run scripts after `set -euo pipefail`; $GAME is the binary.
# Set E2E_KEEP to a folder to keep a run's screenshots and output there.

readonly SKY="89,178,255"           # the clear colour 0.35, 0.7, 1.0 in 8 bits
readonly TITLE_BAR="41,74,122"      # the panel's title bar while it has the panel's focus
readonly TITLE_BAR_IDLE="10,10,10"  # ... and without it
readonly GAME_PID_NONE=0

game_pid=$GAME_PID_NONE
work=$(mktemp -d)
trap 'stop_game; [ -n "${E2E_KEEP:-}" ] && cp -r "$work" "$E2E_KEEP"; rm -rf "$work"' EXIT

fail() { echo "FAIL: $*" >&2; exit 1; }
note() { echo "-- $*"; }

require_display() {
  [ -n "${DISPLAY:-}" ] || fail "needs an X display (run through scripts/with-display.sh)"
}

# Starts the game in folder $1 with standard output and error in $work.
start_game() {
  (cd "$1" && exec "$GAME" >"$work/stdout" 2>"$work/stderr") &
  game_pid=$!
}

# Kills the game only if the run left it behind.
stop_game() {
  if [ "$game_pid" != "$GAME_PID_NONE" ] && kill -0 "$game_pid" 2>/dev/null; then
    kill "$game_pid" 2>/dev/null || true
    wait "$game_pid" 2>/dev/null || true
  fi
}

game_alive() { kill -0 "$game_pid" 2>/dev/null; }

# The game's window, once it is mapped, given keyboard focus so that key
# events from the X server reach it.
window=""
wait_for_window() {
  local deadline=$((SECONDS + 30))
  while [ $SECONDS -lt $deadline ]; do
    game_alive || fail "the game ended before its window showed: $(cat "$work/stdout" "$work/stderr")"
    window=$(xdotool search --onlyvisible --name '^Game$' 2>/dev/null | head -n1 || true)
    if [ -n "$window" ]; then
      xdotool windowfocus --sync "$window"
      return
    fi
    sleep 0.2
  done
  fail "no window titled Game within 30 s"
}

shot() { import -window root "$1"; }

# "r,g,b" of pixel ($2, $3) of picture $1.
pixel() {
  convert "$1" -format "%[fx:int(255*p{$2,$3}.r+.5)],%[fx:int(255*p{$2,$3}.g+.5)],%[fx:int(255*p{$2,$3}.b+.5)]" info:
}

# Number of pixels of colour $2 ("r,g,b") in picture $1 (optionally cropped by $3).
count_colour() {
  convert "$1" ${3:+-crop "$3" +repage} -fill black +opaque "rgb($2)" -fill white -opaque "rgb($2)" \
    -format "%[fx:int(mean*w*h+.5)]" info:
}

# The colour most pixels of picture $1 have, as "r,g,b".
dominant_colour() {
  convert "$1" -format %c histogram:info:- | sort -rn | head -n1 |
    sed -E 's/.*\(([0-9]+),([0-9]+),([0-9]+)\).*/\1,\2,\3/'
}

# Takes screenshots into $1 until "$3 $1" holds, for up to 30 s; else fails with $2.
wait_for_shot() {
  local deadline=$((SECONDS + 30))
  while [ $SECONDS -lt $deadline ]; do
    shot "$1"
    "$3" "$1" && return
    sleep 0.3
  done
  fail "$2"
}

# True when the sky colour covers most of picture $1.
sky_fills_screen() { [ "$(dominant_colour "$1")" = "$SKY" ]; }

# Waits until the screen shows frames: the sky colour covers most of it.
wait_for_sky() { wait_for_shot "$work/sky.png" "the sky colour never filled the screen" sky_fills_screen; }

# Holds key $1 for $2 seconds through the X server.
hold() {
  xdotool keydown --delay 0 "$1"
  sleep "$2"
  xdotool keyup --delay 0 "$1"
}

# Holds Escape until the game ends; its exit status becomes $status.
status=""
quit_with_escape() {
  xdotool keydown --delay 0 Escape
  local deadline=$((SECONDS + 20))
  while game_alive && [ $SECONDS -lt $deadline ]; do sleep 0.1; done
  xdotool keyup --delay 0 Escape 2>/dev/null || true
  game_alive && fail "Escape did not end the game"
  status=0
  wait "$game_pid" || status=$?
  game_pid=$GAME_PID_NONE
}

# The tile sheet's start-up lines: exactly 50 of each kind, and nothing else
# apart from the lines matching $1 (an extended regex, may be empty).
check_diagnostic_lines() {
  local out="$work/stdout" others
  [ "$(grep -c '^secondTileX: ' "$out")" -eq 50 ] || fail "not 50 'secondTileX: ' lines"
  [ "$(grep -c '^uvs: ' "$out")" -eq 50 ] || fail "not 50 'uvs: ' lines"
  others=$(grep -v -e '^secondTileX: ' -e '^uvs: ' "$out" || true)
  if [ -n "$1" ]; then others=$(printf '%s\n' "$others" | grep -Ev "$1" || true); fi
  [ -z "$others" ] || fail "unexpected output: $others"
}

check_no_sanitizer_report() {
  ! grep -q -e 'Sanitizer' -e 'runtime error' "$work/stderr" || fail "$(cat "$work/stderr")"
}
