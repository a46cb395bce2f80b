#!/bin/sh
# The interactive program from its start, best of a few runs, each with a
# fresh per-user folder: the time to its mapped app window (titled
# "Corvel", or already after the new show it opens on; target under 1.5 s
# on the reference machine) and to the first finished frame of its 3D view,
# the log line of the new show's design window (target 1.0 s at most, on
# llvmpipe too). A figure over its target is marked SLOW. Runs on a virtual
# display of its own when none is given:
#   bench/gui_first_frame.sh [BUILD_FOLDER] [RUNS]
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
runs=${2:-3}
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" sh "$0" "$build" "$runs"
fi
program=$build/corvel3d-gui
[ -x "$program" ] || { echo "no $program: build first" >&2; exit 1; }
mapped() {
  for w in $(xdotool search --classname corvel3d 2>/dev/null); do
    xprop -id "$w" _NET_WM_NAME 2>/dev/null | grep -Eq '= "(Corvel|Unnamed show \(Design\))"$' || continue
    xwininfo -id "$w" 2>/dev/null | grep -q 'Map State: IsViewable' && return 0
  done
  return 1
}
since() { awk -v a="$1" -v b="$(date +%s.%N)" 'BEGIN { printf "%.3f", b - a }'; }
# The smaller of two times (the second when the first is empty).
least() { if [ -z "$1" ] || awk -v s="$2" -v b="$1" 'BEGIN { exit !(s < b) }'; then echo "$2"; else echo "$1"; fi; }
bestWindow=
bestFrame=
i=0
while [ $i -lt "$runs" ]; do
  user=$(mktemp -d)
  start=$(date +%s.%N)
  CORVEL3D_USER_DIR=$user CORVEL3D_API_BASE=http://127.0.0.1:9 "$program" </dev/null >"$user/out.txt" 2>&1 &
  pid=$!
  window=
  frame=
  tries=0
  while [ -z "$frame" ]; do
    [ -z "$window" ] && mapped && window=$(since "$start")
    grep -q 'first finished frame' "$user/out.txt" 2>/dev/null && frame=$(since "$start")
    tries=$((tries + 1))
    if [ -z "$frame" ] && { [ $tries -gt 6000 ] || ! kill -0 "$pid" 2>/dev/null; }; then
      echo "no finished frame within 60 s" >&2
      tail -n 20 "$user/out.txt" >&2
      kill "$pid" 2>/dev/null
      exit 1
    fi
    [ -z "$frame" ] && sleep 0.01
  done
  # A window mapped so late that the frame came first counts as mapped then.
  [ -n "$window" ] || window=$frame
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  # The quality agent beside it may still be writing its report of the kill.
  rm -rf "$user" 2>/dev/null
  echo "run $((i + 1)): $window s to the mapped window, $frame s to the first finished frame"
  bestWindow=$(least "$bestWindow" "$window")
  bestFrame=$(least "$bestFrame" "$frame")
  i=$((i + 1))
done
# " SLOW" when the time is over its target.
verdict() { awk -v t="$1" -v m="$2" 'BEGIN { if (t > m) printf " SLOW" }'; }
echo "gui startup: best $bestWindow s of $runs runs to the mapped window (target under 1.5 s)$(verdict "$bestWindow" 1.5)"
echo "gui first frame: best $bestFrame s of $runs runs (target 1.0 s)$(verdict "$bestFrame" 1.0)"
echo "load average: $(cut -d ' ' -f 1-3 /proc/loadavg)"
