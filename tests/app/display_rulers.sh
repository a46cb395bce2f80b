#!/bin/sh
# The console program opens a show of three launch positions in a row (P1
# at the origin, P2 20 m and P3 40 m along x, rulers shown, positions
# unlocked) and looks straight down on it (:top, the origin at the
# picture's centre, 120 m away, so the picture's height covers
# 2 x 120 x tan 30 degrees). With P1 to P3 selected the 3D view draws the
# green ruler beside the row, 6 m off it, with its distance labels: the
# band along the row gets green-dominant pixels (green above red and above
# blue by 40) that it did not have before. With the events selected as
# well, their flight paths rise from the markers and so run up the
# picture (the camera looks down from a little south of the site): white
# dots appear above the row between P2's and P3's markers, where only
# P2's path passes. The events (75 mm and 100 mm shells) fire after the
# time the show opens at, so no burst lies over the picture while the
# paths, up to their burst circles, are drawn. The screenshot is kept as
# rulers.png in SHOT_FOLDER.
#   display_rulers.sh CONSOLE_PROGRAM OUTPUT_FOLDER SHOT_FOLDER RULER_SHOW_TABLES
# Runs under run_on_display.sh. It waits on state, never on time alone.
set -u
program=$1
out=$2
shots=$3
tables=$4
mkdir -p "$shots"
shots=$(cd "$shots" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$out"
out=$(cd "$out" && pwd)
rm -f "$out"/rulers*.png
cd "$out" || exit 1
. "$here/display_console.sh"
# measure SHOT CHECK: prints the count of CHECK's pixels in the GL area of
# the screenshot and answers 0 (the count is printed either way).
#   green  green-dominant pixels in the band along the row (x from -5 m to
#          45 m, within 12 m of it)
#   white  near-white pixels above the row (3 m to 40 m up the picture)
#          between P2's and P3's markers (18 m to 38 m)
#   yellow yellowish pixels (an unselected marker) within 3 m of the centre
count() {
  set -- "$1" "$2" $(glArea)
  [ $# -eq 6 ] || { echo 0; return 0; }
  convert "$1" -crop "${5}x${6}+${3}+${4}" +repage ppm:- 2>/dev/null | PYTHONPATH="$here" python3 -c '
import math, sys
from ppm_image import read
w, h, px = read()
m = h / (2 * 120 * math.tan(math.radians(30)))
cx, cy = w / 2, h / 2
n = 0
if sys.argv[1] == "green":
    for y in range(max(0, int(cy - 12 * m)), min(h, int(cy + 12 * m) + 1)):
        for x in range(max(0, int(cx - 5 * m)), min(w, int(cx + 45 * m) + 1)):
            r, g, b = px(x, y)
            if g - r > 40 and g - b > 40:
                n += 1
elif sys.argv[1] == "yellow":
    for y in range(max(0, int(cy - 3 * m)), min(h, int(cy + 3 * m) + 1)):
        for x in range(max(0, int(cx - 3 * m)), min(w, int(cx + 3 * m) + 1)):
            r, g, b = px(x, y)
            if r - b > 40 and g - b > 40 and abs(r - g) < 60:
                n += 1
else:
    for y in range(max(0, int(cy - 40 * m)), min(h, int(cy - 3 * m) + 1)):
        for x in range(max(0, int(cx + 18 * m)), min(w, int(cx + 38 * m) + 1)):
            if min(px(x, y)) > 200:
                n += 1
print(n)
' "$2"
}
shoot() { xwd -root -silent | convert xwd:- "$1"; }
# more SHOT CHECK LEAST: the screenshot has at least LEAST such pixels.
more() { [ "$(count "$1" "$2")" -ge "$3" ]; }

send console
send '[corvelApp]'
waitFor '[ -n "$(shown)" ]' || fail "no app window appeared"
win=$(shown)
xdotool windowsize --sync "$win" 1200 960
openShowOfTables "$tables" ruler_show "$win"
waitFor '[ -n "$(glArea)" ]' || fail "no GL window"
send '[adjustView corvel_ :top]'
before="$out/rulers_before.png"
# The site drawn from above: P1's yellowish marker at the centre.
waitFor 'shoot "$before" && more "$before" yellow 20' || fail "no marker at the centre ($(count "$before" yellow))"
green0=$(count "$before" green)
white0=$(count "$before" white)
echo "before: green $green0 white $white0"

send '[selectAllRepresentedPositions corvel_]'
shot="$out/rulers.png"
waitFor 'shoot "$shot" && more "$shot" green $((green0 + 40))' || {
  echo "green $(count "$shot" green), $green0 before"
  fail "no green ruler along the selected row"
}
white1=$(count "$shot" white)
echo "rulers: green $(count "$shot" green) white $white1"

send '[selectAllRepresentedEvents corvel_]'
path="$out/rulers_path.png"
waitFor 'shoot "$path" && more "$path" white $((white1 + 40))' || {
  echo "white $(count "$path" white), $white1 before"
  fail "no white trajectory dots along P2's flight path"
}
echo "path: white $(count "$path" white) green $(count "$path" green)"
cp "$path" "$shots/rulers.png" || fail "no copy"
send '[closeShow corvel_]'
waitFor '[ "$(titleOf "$win")" = "Corvel" ]' || fail "after closing the title is '$(titleOf "$win")'"
quitAndPass
