#!/bin/sh
# Drags in the 3D view on the display. The console program opens a show of
# three launch positions in a row (P1 at the origin, P2 20 m and P3 40 m
# along x, positions unlocked).
# - Seen as the show opens (from 120 m at a pitch of 5 degrees), a drag of
#   the pointer tool on the sky pans the camera: the picture after it
#   differs from the one before (view_drag_before.png and
#   view_drag_after.png stay in SHOT_FOLDER).
# - Looking straight down (:top: the origin at the picture's centre, 120 m
#   away, so the picture's height covers 2 x 120 x tan 30 degrees and P2
#   stands 20 m right of the centre), a Shift-drag across P1 and P2 draws
#   the selection rectangle (the pixels inside it brighter than before,
#   view_drag_rectangle.png) and selects those two positions.
# - A click on empty ground lets them go; a drag of P2 by 100 pixels up the
#   picture changes its row's coordinates in the show's tables (exported as
#   CSV), and one application undo gives them back.
#   display_design_view_drags.sh CONSOLE_PROGRAM OUTPUT_FOLDER SHOT_FOLDER SHOW_TABLES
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
rm -f "$out"/drag*.png "$out"/tables_*.csv "$out"/a.png "$out"/b.png
rm -f "$shots/view_drag_before.png" "$shots/view_drag_after.png" "$shots/view_drag_rectangle.png"
cd "$out" || exit 1
. "$here/display_console.sh"
. "$here/display_view_pictures.sh"
# The console's answer to one line: the first line it prints after it that
# is neither a log line nor the prompt.
answer() {
  before=$(wc -l <"$log")
  send "$1"
  waitFor 'tail -n +$((before + 1)) "$log" | grep -v "^\[ *[0-9]" | grep -v "^> *$" | grep -q .' || return 1
  tail -n +$((before + 1)) "$log" | grep -v "^\[ *[0-9]" | grep -v "^> *$" | grep . | head -n 1
}
selectedPositions() { answer "[appCommand corvel_ :numSelectedPositions]"; }
# The row of a position in the show's tables exported as CSV.
positionRow() {
  exportTables
  grep "^##positionsRow,$1," "$csv.csv"
}
# The mean x (pixels of the GL area) of the yellowish pixels of the markers
# and their names in the band of the GL area of a screenshot where the site
# lies seen from low down (0.75 to 0.9 of its height: the target shows at
# 0.83, display_design_view.sh), clear of the overlay buttons at its sides;
# -1 when there are none. Yellow, not the orange of the sky low down: red
# and green above blue by 40 and within 60 of each other.
markersX() {
  set -- "$1" $(glArea)
  [ $# -eq 5 ] || { echo -1; return 1; }
  convert "$1" -crop "${4}x${5}+${2}+${3}" +repage ppm:- 2>/dev/null | PYTHONPATH="$here" python3 -c '
from ppm_image import read
w, h, px = read()
xs = []
for y in range(int(h * 0.75), int(h * 0.9)):
    for x in range(int(w * 0.1), int(w * 0.85)):
        r, g, b = px(x, y)
        if r - b > 40 and g - b > 40 and abs(r - g) < 60:
            xs.append(x)
print(sum(xs) // len(xs) if len(xs) >= 20 else -1)
'
}
# The screen row of the markers seen from above: the mean y of the
# yellowish pixels (P1's marker and name) within MARGIN pixels of the GL
# area's centre column of a screenshot; empty when there are none.
markerRow() {
  set -- "$1" "$2" $(glArea)
  [ $# -eq 6 ] || return 1
  convert "$1" -crop "${5}x${6}+${3}+${4}" +repage ppm:- 2>/dev/null | PYTHONPATH="$here" python3 -c '
import sys
from ppm_image import read
w, h, px = read()
margin, top = int(sys.argv[1]), int(sys.argv[2])
ys = []
for y in range(h):
    for x in range(max(0, w // 2 - margin), min(w, w // 2 + margin + 1)):
        r, g, b = px(x, y)
        if r - b > 40 and g - b > 40 and abs(r - g) < 60:
            ys.append(y)
if len(ys) >= 10:
    print(top + sum(ys) // len(ys))
' "$2" "$4"
}
# The mean brightness (0 to 255) of a screen rectangle W H X Y of a
# screenshot, as a whole number.
brightness() {
  convert "$1" -crop "${2}x${3}+${4}+${5}" +repage -colorspace Gray -format "%[fx:int(mean*255)]" info:
}

send console
send '[corvelApp]'
waitFor '[ -n "$(shown)" ]' || fail "no app window appeared"
win=$(shown)
xdotool windowsize --sync "$win" 1200 960
openShowOfTables "$tables" drag_show "$win"
waitFor '[ -n "$(glArea)" ]' || fail "no GL window"
set -- $(glArea)
gx=$1 gy=$2 gw=$3 gh=$4

# The sky drag: the picture settles (two shots in a row agree), then the
# pointer tool drags on the sky left of the flight paths.
before="$out/drag_before.png"
xdotool mousemove "$((gx + gw / 5))" "$((gy + gh / 6))" || fail "no pointer move"
waitFor 'shoot "$before" && scene "$before"' || fail "the 3D view shows no scene"
waitFor 'shoot "$out/drag_settled.png" && compare "$before" "$out/drag_settled.png" same ||
  { cp "$out/drag_settled.png" "$before"; false; }' || fail "the 3D view does not settle"
cp "$before" "$shots/view_drag_before.png" || fail "no copy"
# The sky and the ground are even: what the pan moves is the site, the
# markers with their names and the flight paths. The markers must go 40
# pixels or more along with the pointer's 150.
x0=$(markersX "$before")
[ "$x0" -ge 0 ] || fail "no markers in the picture before the drag"
pointerDrag "$((gx + gw / 5))" "$((gy + gh / 6))" 10 0 15
after="$out/drag_after.png"
waitFor 'shoot "$after" && [ "$(markersX "$after")" -ge $((x0 + 40)) ]' || {
  compare "$before" "$after" changed
  fail "the drag on the sky did not pan the camera: the markers stand at x $(markersX "$after"), $x0 before"
}
compare "$before" "$after" changed || true
cp "$after" "$shots/view_drag_after.png" || fail "no copy"
echo "the sky drag panned the camera (the markers from x $x0 to $(markersX "$after")):"
echo "  $shots/view_drag_before.png, $shots/view_drag_after.png"

# From above: a metre is m pixels, P1 in the centre column (its row a little
# below the centre: the camera looks down from a little south of the site),
# P2 20 m right of it.
send '[adjustView corvel_ :top]'
top="$out/drag_top.png"
waitFor 'shoot "$top" && compare "$after" "$top" changed' || fail "the view did not turn to look down"
waitFor 'shoot "$out/drag_settled.png" && compare "$top" "$out/drag_settled.png" same ||
  { cp "$out/drag_settled.png" "$top"; false; }' || fail "the view from above does not settle"
set -- $(python3 -c "
import math
m = $gh / (2 * 120 * math.tan(math.radians(30)))
print(int(m * 1000), $gx + $gw // 2, $gy + $gh // 2)")
mm=$1 cx=$2
px() { echo $(($1 * mm / 1000)); }
cy=$(markerRow "$top" "$(px 3)")
[ -n "$cy" ] || fail "no marker in the centre column seen from above"
[ "$(selectedPositions)" = 0 ] || fail "positions are selected before the rectangle"

# The Shift rectangle from 6 m left of and 4 m above P1 to 6 m right of and
# 4 m below P2 (the flight paths' burst points lie far up the picture).
x0=$((cx - $(px 6))) y0=$((cy - $(px 4)))
x1=$((cx + $(px 26))) y1=$((cy + $(px 4)))
steps=20
dx=$(((x1 - x0) / steps)) dy=$(((y1 - y0) / steps))
x1=$((x0 + steps * dx)) y1=$((y0 + steps * dy))
rectangle="$out/drag_rectangle.png"
# The inside of the rectangle, clear of its edges.
inside() { brightness "$1" $((x1 - x0 - 8)) $((y1 - y0 - 8)) $((x0 + 4)) $((y0 + 4)); }
# While the button is still down: the two positions selected, then the
# picture of the rectangle at its full size.
held() {
  waitFor '[ "$(selectedPositions)" = 2 ]' || echo "with the button down $(selectedPositions) positions are selected"
  waitFor 'shoot "$rectangle" && [ "$(inside "$rectangle")" -gt "$(inside "$top")" ]'
}
xdotool keydown shift
pointerDrag "$x0" "$y0" "$dx" "$dy" "$steps" held
xdotool keyup shift
echo "inside the rectangle: brightness $(inside "$rectangle"), $(inside "$top") before"
cp "$rectangle" "$shots/view_drag_rectangle.png" || fail "no copy"
[ "$(inside "$rectangle")" -gt "$(inside "$top")" ] || fail "no rectangle drawn: the pixels inside it are no brighter"
waitFor '[ "$(selectedPositions)" = 2 ]' || {
  shoot "$out/drag_rectangle_released.png"
  fail "the rectangle selected $(selectedPositions) positions, not two ($(answer "[numRepresentedSelectedEvents corvel_]") events)"
}
stem=$(answer "[appCommand corvel_ :formattedSelectedPositionsNameStem]")
echo "the Shift rectangle selected two positions ($stem): $shots/view_drag_rectangle.png"

# A click on empty ground lets them go.
xdotool mousemove --sync "$((cx - $(px 30)))" "$((cy + $(px 30)))" && sleep 0.3 && xdotool click 1 ||
  fail "no click"
waitFor '[ "$(selectedPositions)" = 0 ]' || fail "a click on the ground left $(selectedPositions) positions selected"

# P2 dragged 100 pixels up the picture: its row moves; one undo puts it back.
start=$(positionRow P2)
[ -n "$start" ] || fail "no row of P2 exported"
pointerDrag "$((cx + $(px 20)))" "$cy" 0 -5 20
waitFor '[ "$(positionRow P2)" != "$start" ]' || fail "the drag left P2's row as it was: $start"
echo "P2 dragged: $(positionRow P2) (was $start)"
send '[undo corvel_ 0]'
waitFor '[ "$(positionRow P2)" = "$start" ]' || fail "after one undo P2's row is $(positionRow P2), not $start"
echo "one undo gave P2 its place back"
send '[closeShow corvel_]'
waitFor '[ "$(titleOf "$win")" = "Corvel" ]' || fail "after closing the title is '$(titleOf "$win")'"
quitAndPass
