#!/bin/sh
# The console program makes the application object on the (virtual) display
# and opens the known show from a show file made of its tables, in a window
# as large as the screen allows: the 3D view draws the site, sky over
# ground, with the launch positions (all at the origin, the camera's
# target, 120 m away at a pitch of 5 degrees) yellowish at the target's
# place in the picture while unselected and white once selected; after
# playOrPause the clock's text stands in the view's bottom-right corner.
# Seen from low down the
# camera keeps its target below the picture's centre: 0.7 of the way to
# the lower edge when level, centred when looking straight down (the
# camera controller's rule), so the target lies (1 - 0.3 - 0.7 x 5 / 90) of
# the half height below the centre. Yellow, not the orange of the sky low
# down: red and green above blue by 40 and within 60 of each other.
# The screenshots are kept as design_view.png and design_view_playing.png
# in SHOT_FOLDER.
#   display_design_view.sh CONSOLE_PROGRAM OUTPUT_FOLDER SHOT_FOLDER KNOWN_SHOW_TABLES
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
rm -f "$out"/design_view*.png
cd "$out" || exit 1
. "$here/display_console.sh"
# Checks of the GL area of a screenshot (python3 on its PPM crop); prints
# what it measured and answers by its status.
#   measure SHOT CHECK   with CHECK one of scene, unselected, selected, clock
measure() {
  set -- "$1" "$2" $(glArea)
  [ $# -eq 6 ] || return 1
  convert "$1" -crop "${5}x${6}+${3}+${4}" +repage ppm:- 2>/dev/null | PYTHONPATH="$here" python3 -c '
import sys
from ppm_image import read
w, h, px = read()
check = sys.argv[1]
if check == "scene":
    grey = sum(1 for y in range(0, h, 4) for x in range(0, w, 4) if px(x, y) == (128, 128, 128))
    colours = len({px(x, y) for y in range(0, h, 4) for x in range(0, w, 4)})
    def mean(y0, y1):
        s = [0, 0, 0]
        n = 0
        for y in range(y0, y1):
            for x in range(0, w, 2):
                p = px(x, y)
                for c in range(3):
                    s[c] += p[c]
                n += 1
        return [v / n for v in s]
    top, bottom = mean(0, h // 10), mean(h - h // 10, h)
    diff = max(abs(a - b) for a, b in zip(top, bottom))
    samples = len(range(0, h, 4)) * len(range(0, w, 4))
    print("grey", grey, "of", samples, "colours", colours, "top", top, "bottom", bottom, "difference", diff)
    sys.exit(0 if grey < samples // 2 and colours > 1 and diff > 20 else 1)
cx = w // 2
cy = int(h / 2 + (1 - 0.3 - 0.7 * 5 / 90) * h / 2 + 0.5)
near = [px(x, y) for y in range(max(cy - 15, 0), min(cy + 16, h)) for x in range(max(cx - 15, 0), min(cx + 16, w))
        if (x - cx) ** 2 + (y - cy) ** 2 <= 225]
if check == "unselected":
    n = sum(1 for r, g, b in near if r - b > 40 and g - b > 40 and abs(r - g) < 60)
    print("yellowish near the centre", n)
    sys.exit(0 if n >= 20 else 1)
if check == "selected":
    n = sum(1 for r, g, b in near if min(r, g, b) > 200)
    print("white near the centre", n)
    sys.exit(0 if n >= 20 else 1)
if check == "clock":
    n = 0
    for y in range(h - h // 8, h):
        for x in range(w - w // 4, w):
            r, g, b = px(x, y)
            if max(abs(r - 240), abs(g - 208), abs(b - 96)) <= 48:
                n += 1
    print("clock pixels", n)
    sys.exit(0 if n >= 20 else 1)
sys.exit(2)
' "$2"
}
shoot() { xwd -root -silent | convert xwd:- "$1"; }

send console
send '[corvelApp]'
waitFor '[ -n "$(shown)" ]' || fail "no app window appeared"
win=$(shown)
# The markers, 3 m across 120 m away, need all the pixels they can get.
xdotool windowsize --sync "$win" 1200 960
openShowOfTables "$tables" known_show "$win"
waitFor '[ -n "$(glArea)" ]' || fail "no GL window"
shot="$out/design_view.png"
# The renderer starts, then draws the scene progressively.
waitFor 'shoot "$shot" && measure "$shot" scene && measure "$shot" unselected' || {
  measure "$shot" scene
  measure "$shot" unselected
  fail "the 3D view does not show the site with its yellowish markers at the centre ($(glArea))"
}
cp "$shot" "$shots/design_view.png" || fail "no copy"

# Selected, the markers are drawn 1.5 times white.
send '[selectAllRepresentedPositions corvel_]'
selected="$out/design_view_selected.png"
waitFor 'shoot "$selected" && measure "$selected" selected' || {
  measure "$selected" selected
  fail "the selected markers are not white"
}

# Playing, the clock's text stands in the bottom-right corner.
send '[playOrPause corvel_]'
playing="$out/design_view_playing.png"
waitFor 'shoot "$playing" && measure "$playing" clock' || {
  measure "$playing" clock
  fail "no clock in the bottom-right corner while playing"
}
cp "$playing" "$shots/design_view_playing.png" || fail "no copy"
send '[playOrPause corvel_]'
send '[closeShow corvel_]'
waitFor '[ "$(titleOf "$win")" = "Corvel" ]' || fail "after closing the title is '$(titleOf "$win")'"
quitAndPass
