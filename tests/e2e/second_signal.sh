#!/usr/bin/env bash
# A second stop signal of the same kind ends the real game at once while it
# shuts down, and one of another kind does not. The shutdown is made slow
# where a slow disk makes it slow: flushing the new layout file to the disk
# (fsync) waits, by a wrapper preloaded into the game that holds up the flush
# of that file alone. For each of SIGTERM, SIGINT and SIGHUP, the second
# signal, sent once the new layout file is being written, ends the game
# within a few seconds of a minute-long flush, by that signal, and the old
# layout file is as it was; SIGHUP after SIGTERM (a session ending may send
# both) lets the flush finish and the new file take the old one's place.
set -euo pipefail
GAME=$(realpath "$1")
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/layout_lib.sh"
require_display
command -v cc >/dev/null || { echo "no C compiler for the flush wrapper"; exit 77; }

cat >"$work/slow_fsync.c" <<'C'
#define _GNU_SOURCE
#include <dlfcn.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

/* fsync, waiting SLOW_FSYNC_SECONDS first when fd is a scratch file of the
   layout file (imgui.ini.XXXXXX). */
int fsync(int fd) {
  static int (*real)(int);
  if (real == NULL) real = (int (*)(int))dlsym(RTLD_NEXT, "fsync");
  char link[64], target[PATH_MAX] = "";
  snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  ssize_t n = readlink(link, target, sizeof target - 1);
  if (n > 0) target[n] = '\0';
  const char* name = strrchr(target, '/');
  if (name != NULL && strncmp(name, "/imgui.ini.", 11) == 0 && getenv("SLOW_FSYNC_SECONDS")) {
    unsigned left = (unsigned)atoi(getenv("SLOW_FSYNC_SECONDS"));
    while (left > 0) left = sleep(left); /* a signal the game catches cuts no wait short */
  }
  return real(fd);
}
C
cc -shared -fPIC -O2 -o "$work/slow_fsync.so" "$work/slow_fsync.c" -ldl
# A sanitized game needs its sanitizer's runtime loaded before the wrapper.
preload=$work/slow_fsync.so
asan=$(ldd "$GAME" | awk '/libasan/ { print $3 }')
[ -z "$asan" ] || preload="$asan $preload"

readonly OLD_LAYOUT='[Window][quarrydelve]
Pos=300,200
Size=520,300
Collapsed=0
'

# Starts the game in a fresh home whose layout file is OLD_LAYOUT, with the
# flush of a new layout file held up for $2 seconds, and waits for its panel;
# the home is $work/$1.
start_slow() {
  home=$work/$1
  make_game_home "$home"
  printf '%s' "$OLD_LAYOUT" >"$home/run/imgui.ini"
  cp "$home/run/imgui.ini" "$home/old.ini"
  SLOW_FSYNC_SECONDS=$2 LD_PRELOAD=$preload start_game "$home/run"
  wait_for_window
  wait_for_panel
}

# Waits until the game writes its new layout file, a scratch file beside the old one.
wait_for_scratch() {
  local deadline=$((SECONDS + 30))
  while [ $SECONDS -lt $deadline ]; do
    compgen -G "$home/run/imgui.ini.??????" >/dev/null && return
    game_alive || fail "the game ended before writing its layout"
    sleep 0.05
  done
  fail "the game never began writing its layout"
}

for signal in TERM INT HUP; do
  start_slow "$signal" 60
  kill -s "$signal" "$game_pid"
  wait_for_scratch
  sent=$(date +%s%N)
  kill -s "$signal" "$game_pid"
  wait_for_end 10 || fail "a second SIG$signal did not end the game while it shut down"
  took=$(( ($(date +%s%N) - sent) / 1000000 ))
  want=$((128 + $(kill -l "$signal")))
  [ "$status" -eq "$want" ] || fail "SIG$signal twice: exit status $status, not $want"
  cmp -s "$home/run/imgui.ini" "$home/old.ini" || fail "SIG$signal twice: the old layout file changed"
  check_no_sanitizer_report
  note "a second SIG$signal ended the game $took ms after it was sent, the old layout file kept"
done

start_slow TERM-HUP 3
kill -s TERM "$game_pid"
wait_for_scratch
kill -s HUP "$game_pid"
wait_for_end 30 || fail "the game did not end after SIGTERM and SIGHUP"
[ "$status" -eq 143 ] || fail "SIGTERM, then SIGHUP: exit status $status, not 143"
grep -q '^\[quarrydelvePicture\]' "$home/run/imgui.ini" || fail "SIGTERM, then SIGHUP: no new layout file"
[ "$(saved_place "$home/run/imgui.ini")" = "300,200" ] || fail "SIGTERM, then SIGHUP: the panel moved"
check_diagnostic_lines ""
check_no_sanitizer_report
note "SIGHUP after SIGTERM let the game finish its layout file and end by SIGTERM"
