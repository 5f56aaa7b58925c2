#!/usr/bin/env bash
# Runs a command with an X display: the caller's when DISPLAY is set, otherwise
# a private Xvfb (1920x1080x24) that is stopped afterwards, whatever the outcome.
set -euo pipefail

if [ -n "${DISPLAY:-}" ]; then exec "$@"; fi

for n in $(seq 90 140); do
  [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ] || { display=":$n"; break; }
done
# -noreset: without it the server resets whenever its last client leaves and
# refuses connections meanwhile, which fails the next game a test starts.
Xvfb "$display" -screen 0 1920x1080x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb_pid=$!
trap 'kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null || true' EXIT
for _ in $(seq 100); do
  [ -e "/tmp/.X11-unix/X${display#:}" ] && break
  sleep 0.05
done
DISPLAY="$display" "$@"
