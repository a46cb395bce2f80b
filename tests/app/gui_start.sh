#!/bin/sh
# The interactive program on a (virtual) display, as a person starts it:
# with a fresh per-user folder it maps, within 20 s, one window of the class
# corvel3d at (0, 0), 1280 x 1024, titled "Unnamed show (Design)" (its
# _NET_WM_NAME): the new show it opens on, in its design window. The
# screenshot of the window, kept as SCREENSHOT for a person to look at,
# shows the menu bar's text along the top (tesseract, when installed,
# reads "File" and "Edit"), the 3D view with sky above the ground (at
# least 30 % of its pixels neither white nor the "cannot render" grey, and
# its top rows lighter than its bottom rows), and the timeline's ruler
# below it (its ticks, lighter than the ruler's dark ground). A
# WM_DELETE_WINDOW client message, sent by a small X client, then ends the
# program with exit code 0 within 5 s: the show has no unsaved changes, so
# nothing is asked; the session log holds the application object's
# teardown and the clean-shutdown event, and the quality agent saw a clean
# end; started in the user folder, it found every asset it reads (no
# "failed to load" line). The web service of the session events is a local
# port that takes the connection and never answers: the quit does not wait
# for it beyond its bound.
#   gui_start.sh GUI_PROGRAM CLOSE_CLIENT USER_FOLDER SCREENSHOT
# Runs under run_on_display.sh. Waits on state, never on time alone.
set -u
program=$1
close=$2
user=$3
shot=$4
rm -rf "$user"
mkdir -p "$user"
log="$user/gui.out"
export CORVEL3D_USER_DIR="$user"
python3 -c 'import socket, sys, time
s = socket.socket()
s.bind(("127.0.0.1", 0))
s.listen(8)
print(s.getsockname()[1], flush=True)
time.sleep(120)' >"$user/port.txt" &
server=$!
tries=0
until [ -s "$user/port.txt" ]; do
  tries=$((tries + 1))
  [ $tries -gt 100 ] && { echo "FAIL: the silent service did not start"; kill $server; exit 1; }
  sleep 0.1
done
export CORVEL3D_API_BASE="http://127.0.0.1:$(cat "$user/port.txt")"
# From the user folder, not the repository: every file the program ships is
# found through its application folder, wherever it was started.
(cd "$user" && exec "$program" </dev/null >"$log" 2>&1) &
pid=$!
fail() {
  echo "FAIL: $*"
  echo "---- program output"
  tail -n 60 "$log"
  kill "$pid" 2>/dev/null
  wait "$pid" 2>/dev/null
  kill "$server" 2>/dev/null
  exit 1
}
. "$(dirname "$0")/gui_poll.sh"

title="Unnamed show (Design)"
# The app window: of the class corvel3d, titled for the new show, mapped.
appWindow() { windowTitled "$title"; }
waitFor 200 appWindow || fail "no mapped window titled '$title' within 20 s"
window=$(appWindow)
# Without an id xwininfo would wait for a click on some window.
[ -n "$window" ] || fail "the window titled '$title' went away"
xprop -id "$window" WM_CLASS | grep -q '"corvel3d"' || fail "window $window is not of the class corvel3d"
geometry=$(xwininfo -id "$window")
x=$(echo "$geometry" | sed -n 's/.*Absolute upper-left X: *\([0-9-]*\).*/\1/p')
y=$(echo "$geometry" | sed -n 's/.*Absolute upper-left Y: *\([0-9-]*\).*/\1/p')
w=$(echo "$geometry" | sed -n 's/.*Width: *\([0-9]*\).*/\1/p')
h=$(echo "$geometry" | sed -n 's/.*Height: *\([0-9]*\).*/\1/p')
[ -n "$x" ] && [ -n "$w" ] || fail "no geometry of window $window"
[ "$x $y $w $h" = "0 0 1280 1024" ] || fail "the window is ${w}x${h}+${x}+${y}, not 1280x1024+0+0"
# One top-level window of the program is mapped: the app window.
shownTop=$(xwininfo -root -children | grep -c '"corvel3d"' )
mappedTop=0
for top in $(xwininfo -root -children | sed -n 's/^ *\(0x[0-9a-f]*\) .*("corvel3d" .*/\1/p'); do
  xwininfo -id "$top" | grep -q 'Map State: IsViewable' && mappedTop=$((mappedTop + 1))
done
[ "$mappedTop" -eq 1 ] || fail "$mappedTop mapped top-level windows of the program ($shownTop in all), not one"

# The 3D view: the GL child window's place in the app window.
glView() {
  xwininfo -tree -id "$window" |
    sed -n 's/.*"K_win32GlRenderer".*  \([0-9]*\)x\([0-9]*\)+[0-9-]*+[0-9-]*  +\([0-9-]*\)+\([0-9-]*\).*/\3 \4 \1 \2/p' |
    head -n 1 | grep .
}
waitFor 200 glView || fail "no 3D view in the app window"
view=$(glView)
set -- $view
vx=$1 vy=$2 vw=$3 vh=$4
[ "$vw" -gt 200 ] && [ "$vh" -gt 200 ] || fail "the 3D view is only ${vw}x${vh}"

# The menu bar's text: dark pixels in the top rows above the view. The 3D
# view: drawn pixels, sky above the ground. The ruler: dark ticks in the
# rows of the timeline above its scroll bar.
check() {
  xwd -root -silent | convert xwd:- -crop "${w}x${h}+${x}+${y}" +repage "$shot" || return 1
  convert "$shot" -depth 8 txt:- | awk -v vx="$vx" -v vy="$vy" -v vw="$vw" -v vh="$vh" -v h="$h" '
    NR == 1 { next }
    {
      split($1, at, "[,:]"); px = at[1]; py = at[2]
      gsub(/[()]/, "", $2); split($2, c, ",")
      r = c[1]; g = c[2]; b = c[3]
      dark = r < 100 && g < 100 && b < 100
      if (py < vy && py < 24 && dark) bar++
      if (px >= vx && px < vx + vw && py >= vy && py < vy + vh) {
        all++
        white = r == 255 && g == 255 && b == 255
        grey = r == 128 && g == 128 && b == 128
        if (!white && !grey) drawn++
        if (py < vy + vh / 10) { topN++; topSum += r + g + b }
        if (py >= vy + vh - vh / 10) { bottomN++; bottomSum += r + g + b }
      }
      # The ruler rows, above the scroll bar of the timeline: each tick a pixel
      # lighter than the ground of its row (the colour of its second pixel).
      if (py >= h - 32 && py < h - 16) {
        if (px == 1) ground[py] = r + g + b
        else if (px > 1 && (py in ground) && r + g + b >= ground[py] + 40) tick[py]++
      }
    }
    END {
      ticks = 0
      for (row in tick) if (tick[row] > ticks) ticks = tick[row]
      share = all ? drawn / all : 0
      top = topN ? topSum / topN / 3 : 0
      bottom = bottomN ? bottomSum / bottomN / 3 : 0
      printf "menu bar text %d, view drawn %.1f %%, sky %.1f over ground %.1f, ruler ticks %d\n", bar, share * 100, top, bottom, ticks
      ok = bar >= 50 && share >= 0.30 && top - bottom > 10 && ticks >= 60
      exit ok ? 0 : 1
    }' >"$user/pixels.txt"
}
waitFor 200 check || fail "the design window in $shot: $(cat "$user/pixels.txt")"
echo "window $window ${w}x${h}+${x}+${y}, 3D view ${vw}x${vh}+${vx}+${vy}: $(cat "$user/pixels.txt"); screenshot kept in $shot"
if command -v tesseract >/dev/null 2>&1; then
  read=$(convert "$shot" -crop "${w}x24+0+0" +repage png:- | tesseract - - 2>/dev/null)
  echo "$read" | grep -q "File" || fail "tesseract does not read 'File' in the menu bar of $shot"
  echo "$read" | grep -q "Edit" || fail "tesseract does not read 'Edit' in the menu bar of $shot"
  echo "tesseract reads 'File' and 'Edit'"
fi

"$close" "$window" || fail "the close request could not be sent"
ended() { ! kill -0 "$pid" 2>/dev/null; }
# The sanitizer build (its crash signals left to the sanitizers, as the log
# says at the start) also scans the whole heap for leaks at the end, and has
# no crash handler to tell the agent of a clean shutdown.
sanitized() { grep -q 'sanitizer build: its handlers take the crash signals' "$log"; }
endTenths=50
sanitized && endTenths=300
waitFor $endTenths ended || fail "the program did not end within $((endTenths / 10)) s of the close request"
wait "$pid"
status=$?
[ $status -eq 0 ] || fail "the program ended with $status"
session=$(ls "$user"/corvel3d-files/logs/log.*.txt 2>/dev/null | head -n 1)
[ -n "$session" ] || fail "no session log"
grep -q 'Vey_app::~Vey_app()' "$session" || fail "the log lacks the application object's teardown"
sanitized || grep -q 'signalProcessEvent(): CORVEL_clean_shutdown' "$session" ||
  fail "the clean-shutdown event was not set"
missing=$(grep -h -e 'failed to load' -e 'missing built-in texture' "$log" "$session" | head -n 3)
[ -z "$missing" ] || fail "started away from the application folder, the program missed assets: $missing"
if grep -q 'quality_agent_main(): process ended' "$log"; then
  grep -q 'clean_shutdown 1' "$log" || fail "the quality agent did not see a clean end"
fi
kill "$server" 2>/dev/null
echo PASS
