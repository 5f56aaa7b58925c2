#!/usr/bin/env bash
# The real game follows its level file while it runs: a save written in place
# shows a new block in view, the explorer standing where it stood; an empty
# save is refused in one line and the level stays; a level renamed over the
# file that buries the explorer in a pillar lifts it onto the pillar's top.
# The game runs from a folder of its own whose level file the run rewrites.
set -euo pipefail
GAME=$(realpath "$1")
source "$(dirname "$0")/lib.sh"
require_display
[ "$(xdotool getdisplaygeometry)" = "1920 1080" ] || fail "needs a 1920x1080 screen"
root=$(cd "$(dirname "$0")/../.." && pwd)

# The run folder, with the data beside it and a level of the run's own.
mkdir -p "$work/game/run/art/hostiles" "$work/game/terrainFile"
ln -s "$root/shaders" "$work/game/shaders"
ln -s "$root/art" "$work/game/art"
cp "$root/art/hostiles/enemyAnim1.png" "$work/game/run/art/hostiles/"
level_file=$work/game/terrainFile/terrain.txt

# A level of 60 rows by 100 columns: rock (type 1, opaque) from row 54 down,
# and the cells "row,column" given. The explorer starts at (900, 1500) and
# stands on row 54's top; its sprite is then at (864, 694) on screen and the
# camera at (36, 842), so cell (r, c) shows at (31.68 c - 36, 32 r - 842).
level() {
  awk -v cells="$*" 'BEGIN {
    n = split(cells, list, " ")
    for (k = 1; k <= n; k++) extra[list[k]] = 1
    for (r = 0; r < 60; r++) {
      line = ""
      for (c = 0; c < 100; c++) line = line (c ? " " : "") ((r >= 54 || (r "," c) in extra) ? 1 : 0)
      print line
    }
  }'
}

# Pixels that differ between crop $2 of picture $1 and crop $4 of picture $3.
crops_differ() {
  convert "$1" -crop "$2" +repage "$work/a.png"
  convert "$3" -crop "$4" +repage "$work/b.png"
  local n
  n=$(compare -metric AE "$work/a.png" "$work/b.png" null: 2>&1 || true)
  echo "${n%% *}"
}

# The block added at row 50, column 35 (screen x 1072.8 to 1104.8, y 758 to
# 790), inside its edges, beside the ground block right below it in row 54
# (y 886 to 918): the same tile, so the same pixels. Sky and clouds drift
# behind, so only the rock is compared.
readonly NEW_BLOCK=30x30+1074+759 GROUND_BELOW=30x30+1074+887
block_shown() { [ "$(crops_differ "$1" $NEW_BLOCK "$1" $GROUND_BELOW)" -eq 0 ]; }
# No block at crop $2 of picture $1: not the ground's tile in the start shot.
no_block_at() { [ "$(crops_differ "$1" "$2" "$work/start.png" $GROUND_BELOW)" -gt 100 ]; }

# Standing on the ground: its top edge across the left of the screen is at
# screen row 886, rock below it and air (sky or cloud, not rock) above.
readonly GROUND_TOP=600x32+100+886
standing() {
  [ "$(count_colour "$1" "$SKY" 600x30+100+887)" -eq 0 ] &&
    [ "$(crops_differ "$1" 600x2+100+883 "$1" 600x2+100+887)" -gt 600 ]
}
# Takes shots until "$2 shot" holds, failing with $3 if it has not within $4
# seconds of now; says how long it took.
shown_within() {
  local from deadline
  from=$(date +%s%N)
  deadline=$((from + $4 * 1000000000))
  while [ "$(date +%s%N)" -lt "$deadline" ]; do
    shot "$work/now.png"
    if "$2" "$work/now.png"; then
      cp "$work/now.png" "$1"
      note "shown after $(( ($(date +%s%N) - from) / 1000000 )) ms"
      return
    fi
  done
  fail "$3"
}

level >"$level_file"
start_game "$work/game/run"
wait_for_window
# Landed and still: two shots a moment apart show the ground's top alike.
settled() {
  sleep 0.3
  shot "$work/later.png"
  standing "$1" && [ "$(crops_differ "$1" $GROUND_TOP "$work/later.png" $GROUND_TOP)" -eq 0 ]
}
wait_for_shot "$work/start.png" "the explorer never stood still on the ground" settled
no_block_at "$work/start.png" $NEW_BLOCK || fail "the start shows a block where none is"
note "the explorer stands on the level's ground"

# Saved in place, as an editor writes it: a block appears in view.
level 50,35 >"$level_file"
shown_within "$work/block.png" block_shown "the block saved in place was not shown" 2
standing "$work/block.png" || fail "the explorer moved when the level was saved"
note "a block saved in place shows, the explorer where it stood"

# An empty save: refused, and the level stays.
: >"$level_file"
sleep 1
shot "$work/empty.png"
block_shown "$work/empty.png" || fail "the level changed on an empty save"
grep -qxF '../terrainFile/terrain.txt: is empty; the running level stays' "$work/stdout" ||
  fail "no refusal line for the empty save: $(cat "$work/stdout")"
note "an empty save is refused in one line; the level stays"

# Renamed over the file, as the converter saves: a pillar on columns 29 to 32,
# rows 49 to 53, through the explorer's box (x 950 to 1042, y 1586 to 1728).
# Lifted to the pillar's top (y 1568), 160 px up: the ground's top shows 160
# px lower, air where it was, and the pillar's top block right under the feet.
readonly LIFTED_GROUND_TOP=600x32+100+1046
lifted() {
  [ "$(crops_differ "$work/start.png" $GROUND_TOP "$1" $LIFTED_GROUND_TOP)" -eq 0 ] &&
    [ "$(crops_differ "$work/start.png" $GROUND_TOP "$1" $GROUND_TOP)" -gt 9600 ] &&
    [ "$(crops_differ "$1" 30x30+884+887 "$1" 30x30+884+1047)" -eq 0 ]
}
level 49,29 49,30 49,31 49,32 50,29 50,30 50,31 50,32 51,29 51,30 51,31 51,32 \
  52,29 52,30 52,31 52,32 53,29 53,30 53,31 53,32 >"$work/game/terrainFile/.terrain-new"
mv "$work/game/terrainFile/.terrain-new" "$level_file"
shown_within "$work/pillar.png" lifted "the explorer was not lifted onto the pillar renamed in" 2
# The earlier save's block would show 160 px lower now.
no_block_at "$work/pillar.png" 30x30+1074+919 || fail "the block of the earlier save is still shown"
sleep 0.5
shot "$work/after.png"
lifted "$work/after.png" || fail "the explorer did not stay on the pillar's top"
note "a level renamed over the file shows; the explorer is lifted onto the pillar"

quit_with_escape
[ "$status" -eq 0 ] || fail "exit status $status after Escape"
[ "$(grep -c 'terrain.txt' "$work/stdout")" -eq 1 ] || fail "not one refusal line: $(cat "$work/stdout")"
check_diagnostic_lines '^\.\./terrainFile/terrain\.txt: is empty; the running level stays$'
check_no_sanitizer_report
note "Escape ended the game with status 0; output: the tile-sheet lines and the one refusal"
