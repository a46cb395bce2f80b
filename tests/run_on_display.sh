#!/bin/sh
# Runs the command on a virtual X display of its own: 1280 x 1024, 24 bits,
# 96 dots per inch, no window manager. Tests run side by side (and other
# builds on the machine with them): the display number search starts at a
# random place, and a server that lost the race for its number is tried
# again rather than reported as the test's failure.
#
# The server runs with -noreset. By default an X server starts over (frees
# its atoms, resources and connections) each time its last client leaves,
# and a connection that comes in meanwhile is dropped. Tests that run each
# scenario in a child process of their own leave the server without a
# client between scenarios, so the next scenario's XOpenDisplay failed now
# and then, the more often the busier the machine.
tries=0
while :; do
  start=$(( ($$ * 7 + $(date +%N | sed 's/^0*//;s/^$/0/') ) % 400 + 100 ))
  out=$(mktemp)
  xvfb-run -a -n "$start" -s "-screen 0 1280x1024x24 -dpi 96 -noreset" "$@" 2>"$out"
  status=$?
  if [ $status -ne 0 ] && grep -q "Xvfb failed to start" "$out" && [ $tries -lt 5 ]; then
    tries=$((tries + 1))
    rm -f "$out"
    continue
  fi
  cat "$out" >&2
  rm -f "$out"
  exit $status
done
