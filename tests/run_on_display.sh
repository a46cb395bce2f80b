#!/bin/sh
# Runs the command on a virtual X display of its own: 1280 x 1024, 24 bits,
# 96 dots per inch, no window manager. Tests run side by side (and other
# builds on the machine with them): each try takes a display number at a
# random place, and a server that lost the race for its number is tried
# again on another rather than reported as the test's failure. xvfb-run is
# not left to look for a free number itself (-a): when its tries run out it
# runs the command anyway, on a display that is not its own or none at all.
#
# The server runs with -noreset. By default an X server starts over (frees
# its atoms, resources and connections) each time its last client leaves,
# and a connection that comes in meanwhile is dropped. Tests that run each
# scenario in a child process of their own leave the server without a
# client between scenarios, so the next scenario's XOpenDisplay failed now
# and then, the more often the busier the machine.
#
# When the command fails, what the server wrote follows its output.
tries=0
while :; do
  number=$(( ($$ * 7 + $(date +%N | sed 's/^0*//;s/^$/0/') ) % 400 + 100 ))
  out=$(mktemp)
  log=$(mktemp)
  xvfb-run -n "$number" -e "$log" -s "-screen 0 1280x1024x24 -dpi 96 -noreset" "$@" 2>"$out"
  status=$?
  if [ $status -ne 0 ] && grep -q "Xvfb failed to start" "$out" && [ $tries -lt 20 ]; then
    tries=$((tries + 1))
    rm -f "$out" "$log"
    continue
  fi
  cat "$out" >&2
  if [ $status -ne 0 ] && [ -s "$log" ]; then
    echo "run_on_display.sh: the X server on :$number wrote:" >&2
    cat "$log" >&2
  fi
  rm -f "$out" "$log"
  exit $status
done
