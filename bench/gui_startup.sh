#!/bin/sh
# Start-to-window time of the interactive program: from its start to the
# moment its app window is mapped (titled "Corvel", or already after the
# new show it opens on), best of a few runs, each
# with a fresh per-user folder. The target on the reference machine is under
# 1.5 s. Runs on a virtual display of its own when none is given:
#   bench/gui_startup.sh [BUILD_FOLDER] [RUNS]
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
runs=${2:-5}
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
best=
i=0
while [ $i -lt "$runs" ]; do
  user=$(mktemp -d)
  start=$(date +%s.%N)
  CORVEL3D_USER_DIR=$user CORVEL3D_API_BASE=http://127.0.0.1:9 "$program" </dev/null >/dev/null 2>&1 &
  pid=$!
  tries=0
  until mapped; do
    tries=$((tries + 1))
    if [ $tries -gt 2000 ]; then
      echo "no window within 20 s" >&2
      kill "$pid" 2>/dev/null
      exit 1
    fi
    sleep 0.01
  done
  end=$(date +%s.%N)
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  rm -rf "$user"
  seconds=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }')
  echo "run $((i + 1)): $seconds s to the mapped window"
  if [ -z "$best" ] || awk -v s="$seconds" -v b="$best" 'BEGIN { exit !(s < b) }'; then best=$seconds; fi
  i=$((i + 1))
done
echo "gui startup: best $best s of $runs runs (target under 1.5 s)"
