#!/usr/bin/env bash
# The real game on a full disk: its run folder is a small tmpfs of its own (in
# a mount namespace of this run) holding an old layout file of 4 090 bytes
# (one page) and a filler that takes the rest. After a drag and Escape, the
# new layout, larger than a page, cannot be written: the old file is byte for
# byte as it was, one line names the file and the reason, and no scratch file
# is left. With room again, the next run's layout file is whole: every old
# section, the panel at its new place, and its last line ended.
set -euo pipefail
GAME=$(realpath "$1")
if [ -z "${FULL_DISK_INSIDE:-}" ]; then
  # A mount namespace of its own, as root of a user namespace where need be.
  unshare --user --map-root-user --mount true 2>/dev/null ||
    { echo "no mount namespace of our own here"; exit 77; }
  exec env FULL_DISK_INSIDE=1 unshare --user --map-root-user --mount bash "$0" "$GAME"
fi
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/layout_lib.sh"
require_display
[ "$(xdotool getdisplaygeometry)" = "1920 1080" ] || fail "needs a 1920x1080 screen"

home=$work/home
run=$home/run
mkdir -p "$run"
mount -t tmpfs -o size=16k tmpfs "$run" || { echo "no tmpfs can be mounted here"; exit 77; }
# lib.sh's clean-up, the tmpfs let go before its mount point is removed.
trap 'stop_game; [ -n "${E2E_KEEP:-}" ] && cp -r "$work" "$E2E_KEEP"; umount "$run"; rm -rf "$work"' EXIT
make_game_home "$home"

# The old layout: the panel and windows of other days, the last one's name
# long enough for 4 090 bytes in all.
old_window() { printf '[Window][Old %s]\nPos=10,10\nSize=40,40\nCollapsed=0\n\n' "$1"; }
{
  printf '[Window][quarrydelve]\nPos=60,60\nSize=520,300\nCollapsed=0\n\n'
  for n in $(seq -w 1 70); do old_window "$n"; done
} >"$run/imgui.ini"
room=$((4090 - $(stat -c %s "$run/imgui.ini") - $(old_window "" | wc -c)))
old_window "$(printf 'x%.0s' $(seq "$room"))" >>"$run/imgui.ini"
[ "$(stat -c %s "$run/imgui.ini")" -eq 4090 ] || fail "the old layout is not 4 090 bytes"
cp "$run/imgui.ini" "$work/old.ini"
dd if=/dev/zero of="$run/filler" bs=4096 status=none 2>/dev/null || true
[ "$(df --output=avail "$run" | tail -n1 | tr -d ' ')" -eq 0 ] || fail "the tmpfs is not full"

# Plays once: drags the panel and ends with Escape.
play_and_drag() {
  start_game "$run"
  wait_for_window
  wait_for_panel
  drag_panel
  quit_with_escape
  [ "$status" -eq 0 ] || fail "exit status $status after Escape"
  check_no_sanitizer_report
}

play_and_drag
cmp -s "$run/imgui.ini" "$work/old.ini" ||
  fail "on a full disk the layout file changed: $(stat -c %s "$run/imgui.ini") bytes, ending '$(tail -c 20 "$run/imgui.ini")'"
check_diagnostic_lines "^Could not save the panel layout $run/imgui.ini: No space left on device\$"
[ "$(grep -c '^Could not save' "$work/stdout")" -eq 1 ] || fail "not one line about the failed save"
[ -z "$(compgen -G "$run/imgui.ini.*")" ] || fail "a scratch file was left: $(ls "$run")"
note "full disk: the old layout file is as it was, one line says why"

rm "$run/filler"
play_and_drag
check_diagnostic_lines ""
layout=$run/imgui.ini
[ "$(saved_place "$layout")" = "$DRAGGED_POS" ] || fail "the new layout keeps the panel at '$(saved_place "$layout")'"
[ "$(grep -c '^\[Window\]\[Old ' "$layout")" -eq 71 ] || fail "the new layout lost old sections"
[ "$(tail -c 1 "$layout" | od -An -c | tr -d ' ')" = '\n' ] || fail "the new layout's last line is cut"
note "with room again: a whole layout file of $(stat -c %s "$layout") bytes, the panel at $DRAGGED_POS"
