#!/bin/sh
# Start to the first whole frame of the interactive program: from its start,
# with a fresh per-user folder, to the log line of the first finished frame
# of its 3D view (the new show it opens on, in the design window), best of a
# few runs. The target on llvmpipe is under 5 s. Runs on a virtual display
# of its own when none is given:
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
best=
i=0
while [ $i -lt "$runs" ]; do
  user=$(mktemp -d)
  start=$(date +%s.%N)
  CORVEL3D_USER_DIR=$user CORVEL3D_API_BASE=http://127.0.0.1:9 "$program" </dev/null >"$user/out.txt" 2>&1 &
  pid=$!
  tries=0
  until grep -q 'first finished frame' "$user/out.txt" 2>/dev/null; do
    tries=$((tries + 1))
    if [ $tries -gt 6000 ] || ! kill -0 "$pid" 2>/dev/null; then
      echo "no finished frame within 60 s" >&2
      tail -n 20 "$user/out.txt" >&2
      kill "$pid" 2>/dev/null
      exit 1
    fi
    sleep 0.01
  done
  end=$(date +%s.%N)
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  # The quality agent beside it may still be writing its report of the kill.
  rm -rf "$user" 2>/dev/null
  seconds=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }')
  echo "run $((i + 1)): $seconds s to the first finished frame"
  if [ -z "$best" ] || awk -v s="$seconds" -v b="$best" 'BEGIN { exit !(s < b) }'; then best=$seconds; fi
  i=$((i + 1))
done
echo "gui first frame: best $best s of $runs runs (target under 5 s on llvmpipe)"
