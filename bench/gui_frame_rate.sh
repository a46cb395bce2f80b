#!/bin/sh
# The 3D view's frame rate while a large show plays in the interactive
# program: a show of EVENTS events (default 10,000) at 20 positions over
# 10 minutes, of 100 effects with descriptions, opened with File > Open
# (its dialog answered by a zenity of our own) in the design window, then
# space plays it. The frames the GL window presents with a finished render
# are counted from the renderer's per-frame log line over SECONDS seconds
# (default 10) of play: the figure printed is frames per second, with the
# longest gap between two frames. A benchmark, never a test: llvmpipe under
# a busy machine gives what it gives.
#
# The log line is the render setting log_frame_time, off in the tree's
# app/render_config.txt: the program runs from an application folder of
# its own in the build folder (a k_sig, the tree's folders linked, app/ with
# that one setting turned on, and the programs linked beside them), since
# the application folder is the one the executable stands in.
#   bench/gui_frame_rate.sh [BUILD_FOLDER] [EVENTS] [SECONDS]
set -u
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-$root/build}
events=${2:-10000}
seconds=${3:-10}
if [ -z "${DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1280x1024x24" sh "$0" "$build" "$events" "$seconds"
fi
build=$(cd "$build" && pwd)
[ -x "$build/corvel3d-gui" ] || { echo "no $build/corvel3d-gui: build first" >&2; exit 1; }
fail() {
  echo "FAIL: $*" >&2
  [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null
  [ -f "${log:-}" ] && tail -n 20 "$log" >&2
  exit 1
}

# The application folder of its own.
here=$build/frame_rate_app
rm -rf "$here"
mkdir -p "$here/app"
: >"$here/k_sig"
for entry in "$root"/*; do
  name=$(basename "$entry")
  case "$name" in app | build | k_sig) continue ;; esac
  ln -s "$entry" "$here/$name"
done
for file in "$root"/app/*; do ln -s "$file" "$here/app/$(basename "$file")"; done
rm "$here/app/render_config.txt"
sed 's/\[log_frame_time false\]/[log_frame_time true]/' "$root/app/render_config.txt" >"$here/app/render_config.txt"
grep -q '\[log_frame_time true\]' "$here/app/render_config.txt" || fail "no log_frame_time setting to turn on"
for program in corvel3d-gui corvel_quality_agent; do
  ln "$build/$program" "$here/$program" 2>/dev/null || cp "$build/$program" "$here/$program"
done

user=$(mktemp -d)
log=$user/gui.out
show=$user/frame_rate.vey
python3 - "$show" "$events" <<'PY' || fail "no show file made"
import sys, zipfile
path, events = sys.argv[1], int(sys.argv[2])
lines = ["##perShowSettingsHeader\tsettingName\tsettingValue", "##perShowSettingsRow\tdurationMs\t660000",
         "##positionsHeader\tposition"]
lines += ["##positionsRow\tP%02d" % p for p in range(20)]
lines.append("##partsHeader\tpartNumber\tdescription\tpartType")
colours = ["red", "green", "blue", "gold", "silver"]
lines += ["##partsRow\tE%03d\t%dmm %s peony\tshell" % (i, 50 + 25 * (i % 5), colours[i % 5]) for i in range(100)]
lines.append("##scriptHeader\tactionTime\tpartNumber\tposition")
# Spread over the 10 minutes: a few events start every 60 ms.
lines += ["##scriptRow\t%.3f\tE%03d\tP%02d" % (1 + i * 600.0 / events, i % 100, i % 20) for i in range(events)]
with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("version.txt", b"10100\0")
    z.writestr("show_tables.txt", ("\n".join(lines) + "\n").encode())
PY
mkdir -p "$user/bin"
cat >"$user/bin/zenity" <<ZEN
#!/bin/sh
echo "$show"
ZEN
chmod +x "$user/bin/zenity"

CORVEL3D_USER_DIR=$user CORVEL3D_API_BASE=http://127.0.0.1:9 PATH="$user/bin:$PATH" "$here/corvel3d-gui" </dev/null \
  >"$log" 2>&1 &
pid=$!
waitFor() {
  # Kept apart from $1 and $2, which a condition running "set --" replaces.
  waitTenths=$1 waitCondition=$2
  tries=0
  until eval "$waitCondition" >/dev/null 2>&1; do
    tries=$((tries + 1))
    [ $tries -gt "$waitTenths" ] && return 1
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1
  done
}
titled() {
  for w in $(xdotool search --classname corvel3d 2>/dev/null); do
    xprop -id "$w" _NET_WM_NAME 2>/dev/null | grep -q "= \"$1\"$" && { echo "$w"; return 0; }
  done
  return 1
}
waitFor 600 'grep -q "first finished frame" "$log"' || fail "no finished frame of the new show"
win=$(titled "Unnamed show (Design)") || fail "no window titled Unnamed show (Design)"
keys() {
  xdotool windowfocus --sync "$win" 2>/dev/null || xdotool windowfocus "$win"
  xdotool key --delay 80 "$@"
}
keys ctrl+o
waitFor 1200 'titled "frame_rate.vey (Design)"' || fail "the show file did not open"
# The opened show's frames come first; then playback from the start.
sleep 3
keys space
sleep 2
from=$(tail -n 1 "$log" | sed -n 's/^\[ *[0-9]*\] *\([0-9.]*\) .*/\1/p')
sleep "$seconds"
# The close box ends it (the show is unchanged, so nothing is asked); a
# kill would leave the quality agent writing a crash report.
close=$build/tests/app/corvel_send_close
[ -x "$close" ] && "$close" "$win" 2>/dev/null && waitFor 100 false
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
[ -n "$from" ] || fail "no time in the program's log"
awk -v from="$from" -v span="$seconds" -v events="$events" '
  /present frame .*finished_render/ {
    # The log line: [pid] seconds file[line] text; the pid may be padded.
    t = $0
    sub(/^\[ *[0-9]+\] */, "", t)
    t = t + 0
    if (t < from || t > from + span) next
    if (n > 0 && t - last > gap) gap = t - last
    last = t
    n++
  }
  END {
    if (n == 0) { print "no finished frames while playing"; exit 1 }
    printf "gui frame rate: %.1f frames per second over %s s of play (%d events), longest gap %.0f ms\n",
           n / span, span, events, gap * 1000
  }' "$log" || fail "no frames counted"
rm -rf "$user" "$here" 2>/dev/null
