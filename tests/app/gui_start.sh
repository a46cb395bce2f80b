#!/bin/sh
# The interactive program on a (virtual) display, as a person starts it:
# with a fresh per-user folder it maps, within 10 s, a window of the class
# corvel3d titled "Corvel" (its _NET_WM_NAME). The window's screenshot below
# the menu bar, kept as SCREENSHOT for a person to look at, is white but for light-grey
# text (each channel 0xC0 to 0xF0, at least 500 pixels) centred across the
# window and below its top 150 rows; tesseract, when installed, reads "one
# minute" in it. A WM_DELETE_WINDOW client message, sent by a small X
# client, then ends the program with exit code 0 within 5 s; the session
# log holds the application object's teardown and the clean-shutdown event,
# and the quality agent saw a clean end. The web service of the session
# events is a local port that takes the connection and never answers: the
# quit does not wait for it beyond its bound.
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
"$program" </dev/null >"$log" 2>&1 &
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
# Polls the command every 0.1 s until it succeeds, at most the given tenths.
waitFor() {
  tries=0
  until eval "$2" >/dev/null 2>&1; do
    tries=$((tries + 1))
    [ $tries -gt "$1" ] && return 1
    sleep 0.1
  done
  return 0
}

# The app window: of the class corvel3d, titled Corvel, mapped.
appWindow() {
  for w in $(xdotool search --classname corvel3d 2>/dev/null); do
    xprop -id "$w" _NET_WM_NAME 2>/dev/null | grep -q '= "Corvel"$' || continue
    xwininfo -id "$w" 2>/dev/null | grep -q 'Map State: IsViewable' || continue
    echo "$w"
    return 0
  done
  return 1
}
waitFor 100 appWindow || fail "no mapped window titled Corvel within 10 s"
window=$(appWindow)
# Without an id xwininfo would wait for a click on some window.
[ -n "$window" ] || fail "the window titled Corvel went away"
xprop -id "$window" WM_CLASS | grep -q '"corvel3d"' || fail "window $window is not of the class corvel3d"
geometry=$(xwininfo -id "$window")
x=$(echo "$geometry" | sed -n 's/.*Absolute upper-left X: *\([0-9-]*\).*/\1/p')
y=$(echo "$geometry" | sed -n 's/.*Absolute upper-left Y: *\([0-9-]*\).*/\1/p')
w=$(echo "$geometry" | sed -n 's/.*Width: *\([0-9]*\).*/\1/p')
h=$(echo "$geometry" | sed -n 's/.*Height: *\([0-9]*\).*/\1/p')
[ -n "$x" ] && [ -n "$w" ] || fail "no geometry of window $window"

# The page below the menu bar (its top 20 rows): every pixel white or light
# grey; enough grey ones, centred, none in the top 150 rows.
bar=20
check() {
  xwd -root -silent | convert xwd:- -crop "${w}x$((h - bar))+${x}+$((y + bar))" +repage "$shot" || return 1
  convert "$shot" -depth 8 txt:- | awk -v width="$w" '
    NR == 1 { next }
    {
      split($1, at, "[,:]"); px = at[1]; py = at[2]
      gsub(/[()]/, "", $2); split($2, c, ",")
      r = c[1]; g = c[2]; b = c[3]
      if (r < 192 || g < 192 || b < 192) { dark++; next }
      if (r <= 240 && g <= 240 && b <= 240) {
        grey++; sum += px
        if (py < 150) top++
      }
    }
    END {
      centre = grey ? sum / grey : -1
      printf "grey %d, centre x %.1f of %d, in the top rows %d, darker %d\n", grey, centre, width, top, dark
      ok = grey >= 500 && top == 0 && dark == 0 && centre >= width * 0.45 && centre <= width * 0.55
      exit ok ? 0 : 1
    }' >"$user/pixels.txt"
}
waitFor 100 check || fail "the page in $shot: $(cat "$user/pixels.txt")"
echo "window $window ${w}x${h}+${x}+${y}: $(cat "$user/pixels.txt"); screenshot kept in $shot"
if command -v tesseract >/dev/null 2>&1; then
  tesseract "$shot" - 2>/dev/null | grep -qi "one minute" || fail "tesseract does not read 'one minute' in $shot"
  echo "tesseract reads 'one minute'"
fi

"$close" "$window" || fail "the close request could not be sent"
ended() { ! kill -0 "$pid" 2>/dev/null; }
waitFor 50 ended || fail "the program did not end within 5 s of the close request"
wait "$pid"
status=$?
[ $status -eq 0 ] || fail "the program ended with $status"
session=$(ls "$user"/corvel3d-files/logs/log.*.txt 2>/dev/null | head -n 1)
[ -n "$session" ] || fail "no session log"
grep -q 'Vey_app::~Vey_app()' "$session" || fail "the log lacks the application object's teardown"
grep -q 'signalProcessEvent(): CORVEL_clean_shutdown' "$session" || fail "the clean-shutdown event was not set"
if grep -q 'quality_agent_main(): process ended' "$log"; then
  grep -q 'clean_shutdown 1' "$log" || fail "the quality agent did not see a clean end"
fi
kill "$server" 2>/dev/null
echo PASS
