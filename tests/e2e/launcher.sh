#!/usr/bin/env bash
# The installed command packaging/quarrydelve, run with a stub game in a
# scratch install tree under a per-user prefix (`cmake --install` of the build
# folder the argument, the game's binary, lies in, with ~/.local as prefix):
# which folder it starts the game in, what it says, that it writes nowhere
# else, that it refuses to start without each data file the game opens, and
# that the signals asking a program to close reach the game. Needs no display.
set -euo pipefail
source "$(dirname "$0")/lib.sh"
LAUNCHER=$(realpath "$(dirname "$0")/../../packaging/quarrydelve")
SOURCES=$(realpath "$(dirname "$0")/../../src")
BUILD=$(dirname "$(realpath "$1")")

home=$work/home
prefix=$home/.local
data=$prefix/share/games/quarrydelve
program=$prefix/lib/games/quarrydelve
cmake --install "$BUILD" --prefix "$prefix" >/dev/null
mkdir -p "$work/start"
cp "$LAUNCHER" "$prefix/games/quarrydelve"
GAME=$prefix/games/quarrydelve
# The stub says where it runs and whether the data is where the game opens
# it, writes the panel's file there as the game does, and exits with
# $STUB_STATUS. With STUB_SIGNALS set it then waits up to 10 s for HUP, INT
# or TERM, exiting on the first with that status: it appends the signal's
# name to the file $STUB_SIGNALS, and writes its pid and folder to
# $STUB_SIGNALS.ready once it is waiting.
cat >"$program/quarrydelve" <<'STUB'
#!/bin/sh
echo "ran in $(pwd -P)"
[ -d ../shaders ] && [ -d ../terrainFile ] && [ -d art/hostiles ] && echo "data found"
echo layout >imgui.ini
if [ -n "${STUB_SIGNALS:-}" ]; then
  for signal in HUP INT TERM; do
    trap "echo $signal >>'$STUB_SIGNALS'; kill \$sleeper; exit ${STUB_STATUS:-0}" "$signal"
  done
  sleep 10 &
  sleeper=$!
  echo "$$ $(pwd -P)" >"$STUB_SIGNALS.ready"
  wait "$sleeper"
fi
exit "${STUB_STATUS:-0}"
STUB
chmod +x "$program/quarrydelve"
touch "$work/not-a-folder"
usr_probe=/usr/share/quarrydelve-launcher-test.$$

# The data files the game's sources open, below the data folder (they name
# them from the run folder or the folder above it).
opened_files() {
  grep -rhoE '"(\.\./)?(shaders|art|terrainFile)/[^"]+"' "$SOURCES" | tr -d '"' | sed 's|^\.\./||' | sort -u
}
installed_files() { (cd "$data" && find . -type f | sed 's|^\./||' | sort); }
[ -n "$(opened_files)" ] || fail "no data file found in the sources"
[ "$(opened_files)" = "$(installed_files)" ] ||
  fail "the installed data is not what the game opens: $(diff <(opened_files) <(installed_files) | grep '^[<>]' | tr '\n' ' ')"
note "the installed data is every file the game's sources open, and no other"

# Runs the launcher from $work/start with the environment "$@" (NAME=value,
# or -u NAME, then maybe a command to run it through) on top of a clean one;
# output in $work/stdout and $work/stderr.
launch() {
  cd "$work/start" && exec env -u XDG_STATE_HOME -u TMPDIR HOME="$home" PATH=/usr/bin:/bin env "$@" \
    "$GAME" >"$work/stdout" 2>"$work/stderr"
}
run_launcher() { status=0; (launch "$@") || status=$?; }

ran_in() { sed -n 's/^ran in //p' "$work/stdout"; }

# One case: the run folder it must start the stub in ("scratch:DIR" for a
# fresh folder under DIR, removed afterwards) and the environment.
expect_run() {
  local name=$1 want=$2 where; shift 2
  run_launcher "$@"
  [ -e "$usr_probe" ] && { rm -rf "$usr_probe"; fail "$name: the launcher wrote into /usr"; }
  [ "$status" -eq 0 ] || fail "$name: status $status: $(cat "$work/stderr")"
  grep -qx "data found" "$work/stdout" || fail "$name: the game's data was not beside its run folder"
  where=$(ran_in)
  case $want in
    scratch:*)
      [[ $where == "${want#scratch:}"/quarrydelve.*/run ]] || fail "$name: ran in $where, not a scratch folder in ${want#scratch:}"
      [ ! -e "${where%/run}" ] || fail "$name: the scratch folder $where was left behind"
      [ "$(cat "$work/stderr")" = "quarrydelve: no writable state folder; the panel's layout is not kept" ] ||
        fail "$name: not the one line about the lost layout: $(cat "$work/stderr")" ;;
    *)
      [ "$where" = "$want" ] || fail "$name: ran in $where, not $want"
      [ -f "$want/imgui.ini" ] || fail "$name: the panel's layout was not kept in $want"
      [ ! -s "$work/stderr" ] || fail "$name: said $(cat "$work/stderr")" ;;
  esac
  [ -z "$(ls -A "$work/start")" ] || fail "$name: wrote into the folder it was started from"
  [ -z "$(find "$prefix/games" "$program" "$data" -newer "$work/not-a-folder" ! -type d)" ] ||
    fail "$name: wrote into the installed tree"
  note "$name: ran in $where"
}

state=$home/.local/state/quarrydelve/run
mkdir -p "$work/tmp" "$home/elsewhere"
ln -s "$prefix/share/games" "$work/to-share"
# name | run folder | environment
expect_run "per-user prefix, default state folder" "$state"
expect_run "XDG_STATE_HOME set" "$work/xdg/quarrydelve/run" XDG_STATE_HOME="$work/xdg"
expect_run "relative XDG_STATE_HOME counts as unset" "$state" XDG_STATE_HOME=rel-state
expect_run "relative HOME counts as unset" "scratch:$work/tmp" HOME=rel-home TMPDIR="$work/tmp"
expect_run "unset HOME" "scratch:$work/tmp" -u HOME TMPDIR="$work/tmp"
expect_run "state folder under /usr" "scratch:$work/tmp" XDG_STATE_HOME="$usr_probe" TMPDIR="$work/tmp"
expect_run "state folder is the data folder" "scratch:$work/tmp" XDG_STATE_HOME="$prefix/share/games" TMPDIR="$work/tmp"
expect_run "state folder in the program folder" "scratch:$work/tmp" XDG_STATE_HOME="$program" TMPDIR="$work/tmp"
expect_run "state folder through a link to the data" "scratch:$work/tmp" XDG_STATE_HOME="$work/to-share" TMPDIR="$work/tmp"
expect_run "state folder through .. into the data" "scratch:$work/tmp" XDG_STATE_HOME="$home/elsewhere/../.local/share/games" TMPDIR="$work/tmp"
expect_run "state folder is the data folder, with a slash" "scratch:$work/tmp" XDG_STATE_HOME="$prefix/share/games/" TMPDIR="$work/tmp"
expect_run "HOME in the command's folder" "scratch:$work/tmp" HOME="$prefix/games" TMPDIR="$work/tmp"
expect_run "HOME not a folder, TMPDIR missing" "scratch:/tmp" HOME="$work/not-a-folder" TMPDIR="$work/missing"
expect_run "HOME not a folder, TMPDIR relative" "scratch:/tmp" HOME="$work/not-a-folder" TMPDIR=.
[ -z "$(ls -A "$work/tmp")" ] || fail "a scratch folder was left in TMPDIR"

# What stands where the launcher puts a link to the data (below the default
# state folder): a file or a link elsewhere is replaced by the link; a real
# folder, which ln would put the link inside, stops it with one line.
stale=${state%/run}
for path in shaders art terrainFile run/art; do
  part=${path##*/}
  for kind in file link; do
    rm -rf "$stale"
    mkdir -p "$stale/run"
    if [ "$kind" = file ]; then touch "$stale/$path"; else ln -s "$work/old-prefix/$part" "$stale/$path"; fi
    expect_run "a $kind at $path" "$state"
    [ "$(readlink "$stale/$path")" = "$data/$part" ] || fail "a $kind at $path: not replaced by the link to the data"
  done
  rm -rf "$stale"
  mkdir -p "$stale/run" "$stale/$path"
  touch "$stale/$path/stale-copy"
  run_launcher
  [ "$status" -eq 1 ] || fail "a folder at $path: status $status, not 1"
  [ ! -s "$work/stdout" ] || fail "a folder at $path: the game was started"
  [ "$(cat "$work/stderr")" = "quarrydelve: $stale/$path is a folder, not the link to the game's $part; move it away and start again" ] ||
    fail "a folder at $path: not the one line about it: $(cat "$work/stderr")"
  [ "$(ls -A "$stale/$path")" = stale-copy ] || fail "a folder at $path: its content changed"
  note "a folder at $path stops it with one line; a file or a link there is replaced"
done
rm -rf "$stale"

# The game's own exit status comes back, from the state folder and from a
# scratch one.
for env in "HOME=$home" "HOME=$work/not-a-folder"; do
  run_launcher "$env" TMPDIR="$work/tmp" STUB_STATUS=3
  [ "$status" -eq 3 ] || fail "$env: status $status, not the game's 3"
done
note "the game's exit status comes back"

# No scratch folder at all: /tmp (holding this run's folders too) made
# read-only in a mount namespace of its own.
if unshare --mount true 2>/dev/null; then
  status=0
  (cd "$work/start" && env -u XDG_STATE_HOME HOME="$work/not-a-folder" TMPDIR="$work/missing" \
    unshare --mount sh -c 'mount --bind /tmp /tmp && mount -o remount,bind,ro /tmp && exec "$0"' "$GAME" \
    >"$work/stdout" 2>"$work/stderr") || status=$?
  [ "$status" -eq 1 ] || fail "no scratch folder: status $status"
  [ ! -s "$work/stdout" ] || fail "no scratch folder: the game was started"
  [ "$(wc -l <"$work/stderr")" -eq 1 ] && grep -q 'no scratch folder' "$work/stderr" ||
    fail "no scratch folder: not one line saying so: $(cat "$work/stderr")"
  note "with no scratch folder at all it says so in one line and exits 1"
else
  note "no mount namespaces here: the read-only /tmp case is not run"
fi

# As root every file reads: the unreadable case runs the launcher as nobody.
as_player=()
[ "$(id -u)" -ne 0 ] || { as_player=(setpriv --reuid=65534 --regid=65534 --clear-groups); chmod o+x "$work"; }

# Puts a $1 (missing, empty, unreadable, folder) in the place of data file $2,
# the file itself kept beside it, at $2.away.
break_data() {
  mv "$2" "$2.away"
  case $1 in
    empty) : >"$2" ;;
    unreadable) cp "$2.away" "$2"; chmod 000 "$2" ;;
    folder) mkdir "$2" ;;
  esac
}

# Each data file the game opens, missing, empty, unreadable or a folder: the
# launcher refuses in one line naming it, starts no game and makes no folder.
for file in $(installed_files); do
  for kind in missing empty unreadable folder; do
    break_data "$kind" "$data/$file"
    if [ "$kind" = unreadable ]; then through=("${as_player[@]}"); else through=(); fi
    run_launcher HOME="$work/fresh" TMPDIR="$work/tmp" "${through[@]}"
    rm -rf "${data:?}/$file"
    mv "$data/$file.away" "$data/$file"
    [ "$status" -eq 1 ] || fail "$file $kind: status $status, not 1"
    [ ! -s "$work/stdout" ] || fail "$file $kind: the game was started"
    [ "$(cat "$work/stderr")" = "quarrydelve: the game's data file $data/$file is missing, empty or unreadable; not started" ] ||
      fail "$file $kind: not the one line naming it: $(cat "$work/stderr")"
    [ ! -e "$work/fresh" ] && [ -z "$(ls -A "$work/tmp")" ] || fail "$file $kind: made a folder to play in"
  done
done
note "each data file the game opens, missing, empty, unreadable or a folder, stops it with one line naming it"

# True while process $1 runs (an ended child not yet waited for does not).
running() { [ -r "/proc/$1/stat" ] && [ "$(sed 's/.*) //; s/ .*//' "/proc/$1/stat" 2>/dev/null)" != Z ]; }

# Signal $1 sent to the launcher while the game runs from a $2 (state or
# scratch) folder, with the environment "${@:3}": the game gets it once and
# exits on it; within 2 s the launcher and the game have ended, the launcher
# with the game's status, and the scratch folder, if any, is gone.
signal_reaches_game() {
  local signal=$1 mode=$2 name="$1 from a $2 folder" launcher deadline pid where
  shift 2
  rm -f "$work/signals" "$work/signals.ready"
  # Started as from a terminal or a desktop, with SIGINT not ignored.
  (launch --default-signal=INT STUB_SIGNALS="$work/signals" STUB_STATUS=5 "$@") &
  launcher=$!
  deadline=$((SECONDS + 10))
  until [ -s "$work/signals.ready" ]; do
    [ $SECONDS -lt $deadline ] || fail "$name: the stub never started: $(cat "$work/stderr")"
    sleep 0.05
  done
  read -r pid where <"$work/signals.ready"
  kill -s "$signal" "$launcher"
  for _ in $(seq 40); do running "$launcher" && sleep 0.05; done
  running "$launcher" && { kill -KILL "$launcher" "$pid"; fail "$name: the launcher still ran 2 s after it"; }
  status=0
  wait "$launcher" || status=$?
  [ "$(cat "$work/signals" 2>/dev/null)" = "$signal" ] ||
    fail "$name: the game got \"$(cat "$work/signals" 2>/dev/null)\", not $signal once"
  ! running "$pid" || { kill -KILL "$pid"; fail "$name: the game still ran after the launcher ended"; }
  [ "$status" -eq 5 ] || fail "$name: status $status, not the game's 5"
  [ "$mode" = state ] || [ ! -e "${where%/run}" ] || fail "$name: the scratch folder $where was left behind"
}

for signal in HUP INT TERM; do
  signal_reaches_game "$signal" state
  signal_reaches_game "$signal" scratch HOME="$work/not-a-folder" TMPDIR="$work/tmp"
done
[ -z "$(ls -A "$work/tmp")" ] || fail "a scratch folder was left in TMPDIR"
note "HUP, INT and TERM to the launcher reach the game and end both, from a state or a scratch folder"
