#!/usr/bin/env bash
# The desktop walk as a CI test: the road's programs on a virtual X display
# with a window manager (not offscreen), as a person sees them after
# scripts/run: the shelf with the member's library, the log-in and the
# purchases, a book double-clicked in the library and a few pages read, the
# shelf again with the book's progress, and the reader ended while its
# contents panel is open (a click on its close button and the window
# manager's close, both through the X server, and a signal).  A desktop session has a session
# bus: without one every Qt program on X forks to autolaunch a bus (Qt's
# accessibility asks for it as the first widget is named), and a child forked
# beside a running thread can hang before its exec, leaving the window
# unbuilt.
#   road_on_display.sh ROAD SHOT_FOLDER
set -euo pipefail
road=$1
shots=$2
rm -rf "$shots"
exec xvfb-run -a -s "-screen 0 1600x1000x24" dbus-run-session -- bash -c '
  openbox >/dev/null 2>&1 &
  wm=$!
  trap "kill $wm 2>/dev/null; wait $wm 2>/dev/null || true" EXIT
  # The window manager owns the screen before the first window maps.
  for _ in $(seq 50); do xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break; sleep 0.1; done
  "$0" --on-display --shots "$1"
' "$road" "$shots"
