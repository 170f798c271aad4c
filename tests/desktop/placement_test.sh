#!/usr/bin/env bash
# placement_test.sh BUILD: under Xvfb with openbox, the main window opens
# where the user left it, start after start: a portable copy of the program
# is started and closed (Alt+F4, the window manager's close) ten times after
# the user moved it, and its position is read each time. Then a window left
# where a smaller screen does not reach is brought back onto it.
set -euo pipefail
build=${1:?build folder}
runs=${RUNS:-10}
work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

# A portable copy: the program folder is writable, so the settings land there.
mkdir -p "$work/prog" "$work/home"
cp "$build/lumivex" "$build/lumivex-metafile" "$build/lumivex.hlp" "$work/prog/"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share"
export XDG_RUNTIME_DIR="$work/runtime"
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
unset QT_QPA_PLATFORM WAYLAND_DISPLAY

# Starts Xvfb with one screen of the given size, and openbox on it.
display() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  pids=()
  rm -f "$work/display"
  exec 3>"$work/display"
  Xvfb -displayfd 3 -screen 0 "$1x24" -nolisten tcp >/dev/null 2>&1 &
  pids+=($!)
  exec 3>&-
  for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
  [ -s "$work/display" ] || fail "Xvfb did not start"
  export DISPLAY=":$(head -n1 "$work/display")"
  openbox --sm-disable >/dev/null 2>&1 &
  pids+=($!)
  sleep 1
}

# Starts the program and prints its main window's id once it is mapped.
start() {
  "$work/prog/lumivex" >"$work/log" 2>&1 &
  program=$!
  local id=""
  for _ in $(seq 200); do
    # The main window, not the splash (327 pixels wide) that shares its title.
    id=$( (xdotool search --onlyvisible --name '^Lumivex$' 2>/dev/null || true) | while read -r w; do
      w_width=$(xdotool getwindowgeometry "$w" 2>/dev/null | sed -n 's/.*Geometry: \([0-9]*\)x.*/\1/p')
      if [ "${w_width:-0}" -gt 400 ]; then echo "$w"; fi
    done | head -n1)
    [ -n "$id" ] && break
    sleep 0.1
  done
  [ -n "$id" ] || fail "the main window did not appear: $(cat "$work/log")"
  window=$id
  settle
}
position() { xdotool getwindowgeometry "$window" | sed -n 's/.*Position: \([0-9-]*,[0-9-]*\).*/\1/p'; }
# Waits until the window manager has framed and placed the window: the same
# position read three times in a row.
settle() {
  local last="" same=0 now
  for _ in $(seq 50); do
    sleep 0.2
    now=$(position)
    if [ "$now" = "$last" ]; then same=$((same + 1)); else same=0; last=$now; fi
    [ "$same" -ge 2 ] && return 0
  done
}
quit() {
  for _ in 1 2 3; do
    xdotool windowactivate --sync "$window" >/dev/null 2>&1 || true
    xdotool key --clearmodifiers alt+F4
    for _ in $(seq 50); do kill -0 "$program" 2>/dev/null || break; sleep 0.1; done
    kill -0 "$program" 2>/dev/null || break
  done
  if kill -0 "$program" 2>/dev/null; then kill "$program"; fail "the program did not quit on Alt+F4"; fi
  wait "$program" || fail "the program ended with an error: $(cat "$work/log")"
}

# The user puts the window somewhere of their own.
display 1280x800
start
xdotool windowmove --sync "$window" 230 140 >/dev/null 2>&1 || true
settle
placed=$(position)
quit
[ -f "$work/prog/Vars.pva" ] || fail "no settings written"

for run in $(seq "$runs"); do
  start
  now=$(position)
  quit
  [ "$now" = "$placed" ] || fail "start $run: the window is at $now, the user left it at $placed"
done
echo "$runs starts: the window stayed at $placed"

# Left on a part of a large screen that is gone at the next start (a monitor
# unplugged), it comes back onto the smaller one.
display 2560x1600
start
xdotool windowmove --sync "$window" 1900 1300 >/dev/null 2>&1 || true
settle
far=$(position)
quit
display 1280x800
start
now=$(position)
quit
x=${now%,*}; y=${now#*,}
{ [ "$x" -ge 0 ] && [ "$x" -lt 1200 ] && [ "$y" -ge 0 ] && [ "$y" -lt 760 ]; } \
  || fail "a window left at $far on a larger screen opened at $now"
echo "a window left at $far on a larger screen opened at $now"
