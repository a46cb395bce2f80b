#!/bin/sh
# An effect's angle dragged in the 3D view on the display. The console
# program opens a show of three launch positions in a row (P1 at the
# origin, P2 20 m and P3 40 m along x, positions unlocked), selects every
# event and looks straight down on the row (:top: the origin at the
# picture's centre, 120 m away, so the picture's height covers
# 2 x 120 x tan 30 degrees). The flight paths run out from below the eye:
# P1's up the picture, P2's up and to the right, to its burst dot.
# - A press on P2's burst dot starts the angle drag: while the button is
#   held, the guide circle of blue dots shows around the effect's launch
#   point through its burst point (angle_drag.png stays in SHOT_FOLDER).
# - Let go, the circle is gone and the event's row has a new angle in the
#   show's tables (exported as CSV); one application undo gives the row
#   back as it was.
#   display_angle_drag.sh CONSOLE_PROGRAM OUTPUT_FOLDER SHOT_FOLDER SHOW_TABLES
# Runs under run_on_display.sh. It waits on state; only the pointer's steps
# are paced.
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
rm -f "$out"/angle*.png "$out"/tables_*.csv "$out"/a.png "$out"/b.png "$shots/angle_drag.png"
cd "$out" || exit 1
. "$here/display_console.sh"
. "$here/display_view_pictures.sh"

# The pixels of a screenshot's GL area the scripts look at, with M the
# pixels of a metre on the ground and (cx, cy) the area's centre:
#   blue   the guide circle's light blue as drawn over the ground (blue
#          above 200, red above 110, blue above green and green above red
#          by 20 to 80; the buttons' deeper blues do not count) anywhere
#          in the area
#   burst  "x y" on the screen of P2's burst dot: the middle of the
#          near-white pixels within 6 m of the highest of those above the
#          centre and right of P1's path (10 m right of the centre); nothing
#          when there are none
look() {
  set -- "$1" "$2" $(glArea)
  [ $# -eq 6 ] || return 1
  convert "$1" -crop "${5}x${6}+${3}+${4}" +repage ppm:- 2>/dev/null | PYTHONPATH="$here" python3 -c '
import math, sys
from ppm_image import read
w, h, px = read()
left, top = int(sys.argv[2]), int(sys.argv[3])
m = h / (2 * 120 * math.tan(math.radians(30)))
cx, cy = w / 2, h / 2
if sys.argv[1] == "blue":
    n = 0
    for y in range(0, h):
        for x in range(0, w):
            r, g, b = px(x, y)
            if b > 200 and r > 110 and 20 <= b - g <= 80 and 20 <= g - r <= 80:
                n += 1
    print(n)
else:
    white = []
    for y in range(0, int(cy)):
        for x in range(int(cx + 10 * m), w):
            if min(px(x, y)) > 200:
                white.append((x, y))
    if white:
        tx, ty = min(white, key=lambda p: p[1])
        dot = [(x, y) for x, y in white if y < ty + 6 * m and abs(x - tx) < 6 * m]
        print(left + sum(x for x, y in dot) // len(dot), top + sum(y for x, y in dot) // len(dot))
' "$2" "$3" "$4"
}
# The console's answer to one line: the first line it prints after it that
# is neither a log line nor the prompt.
answer() {
  before=$(wc -l <"$log")
  send "$1"
  waitFor 'tail -n +$((before + 1)) "$log" | grep -v "^\[ *[0-9]" | grep -v "^> *$" | grep -q .' || return 1
  tail -n +$((before + 1)) "$log" | grep -v "^\[ *[0-9]" | grep -v "^> *$" | grep . | head -n 1
}
# The script rows of the show's tables exported as CSV.
scriptRows() {
  exportTables
  grep "^##scriptRow," "$csv.csv"
}

send console
send '[corvelApp]'
waitFor '[ -n "$(shown)" ]' || fail "no app window appeared"
win=$(shown)
xdotool windowsize --sync "$win" 1200 960
openShowOfTables "$tables" angle_show "$win"
waitFor '[ -n "$(glArea)" ]' || fail "no GL window"
send '[adjustView corvel_ :top]'
send '[selectAllRepresentedEvents corvel_]'
waitFor '[ "$(answer "[numRepresentedSelectedEvents corvel_]")" = 5 ]' || fail "the events are not all selected"
# The pointer rests in a corner of the view, away from the paths.
set -- $(glArea)
xdotool mousemove --sync "$(($1 + 20))" "$(($2 + $4 - 20))"
before="$out/angle_before.png"
waitFor 'shoot "$before" && [ -n "$(look "$before" burst)" ]' || fail "no flight path over P2"
waitFor 'shoot "$out/angle_settled.png" && compare "$before" "$out/angle_settled.png" same ||
  { cp "$out/angle_settled.png" "$before"; false; }' || fail "the 3D view does not settle"
blue0=$(look "$before" blue)
set -- $(look "$before" burst)
bx=$1 by=$2
echo "P2's burst dot at $bx $by; blue pixels before the drag: $blue0"
start=$(scriptRows)
[ -n "$start" ] || fail "no script rows exported"

# Pressed on the burst dot and moved round: the circle shows while held.
shot="$out/angle_drag.png"
held() {
  waitFor 'shoot "$shot" && [ "$(look "$shot" blue)" -ge $((blue0 + 200)) ]' ||
    echo "with the button down the picture has $(look "$shot" blue) blue pixels"
}
pointerDrag "$bx" "$by" 4 2 10 held
blue1=$(look "$shot" blue)
cp "$shot" "$shots/angle_drag.png" || fail "no copy"
echo "blue pixels while the angle was dragged: $blue1 ($shots/angle_drag.png)"
[ "$blue1" -ge $((blue0 + 200)) ] || fail "no guide circle while the angle was dragged"

after="$out/angle_after.png"
waitFor 'shoot "$after" && [ "$(look "$after" blue)" -le $((blue0 + 20)) ]' ||
  fail "the guide circle stayed after the release ($(look "$after" blue) blue pixels)"
dragged=$(scriptRows)
[ "$dragged" != "$start" ] || fail "the drag left the script rows as they were: $start"
echo "the drag turned an event: $(echo "$dragged" | grep -v -x -F "$start" | head -n 1)"
send '[undo corvel_ 0]'
waitFor '[ "$(scriptRows)" = "$start" ]' || fail "after one undo the script rows are $(scriptRows), not $start"
echo "one undo gave the event its angle back"
send '[closeShow corvel_]'
waitFor '[ "$(titleOf "$win")" = "Corvel" ]' || fail "after closing the title is '$(titleOf "$win")'"
quitAndPass
