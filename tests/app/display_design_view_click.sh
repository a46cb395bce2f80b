#!/bin/sh
# Clicks in the 3D view on the display. The console program opens the known
# show (its positions all at the origin, the camera's target, drawn below
# the picture's centre as display_design_view.sh works out). An xdotool
# click on the markers selects P1 alone in the positions table, and its
# marker turns white (view_click.png is kept in SHOT_FOLDER). A right click
# there opens the context menu of a position, a new popup window
# (view_click_menu.png) whose rows draw their labels in the middle of the
# rows, Down highlights its first row, and Escape closes it
# again. A second right click opens it once more, and a click on its fourth
# row, "Delete position", removes P1 from the positions table (the show's
# tables exported as CSV).
#   display_design_view_click.sh CONSOLE_PROGRAM OUTPUT_FOLDER SHOT_FOLDER KNOWN_SHOW_TABLES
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
rm -f "$out"/click*.png "$shots/view_click.png" "$shots/view_click_menu.png"
cd "$out" || exit 1
. "$here/display_console.sh"

# Pixels of the GL area's markers' place in a screenshot, within 15 of it:
# "white" counts the near-white ones (a selected marker), "markers" the
# yellowish ones (unselected markers).
markerPixels() {
  set -- "$1" $(glArea) "$2"
  [ $# -eq 6 ] || { echo 0; return 1; }
  convert "$1" -crop "${4}x${5}+${2}+${3}" +repage ppm:- 2>/dev/null | PYTHONPATH="$here" python3 -c '
import sys
from ppm_image import read
w, h, px = read()
cx = w // 2
cy = int(h / 2 + (1 - 0.3 - 0.7 * 5 / 90) * h / 2 + 0.5)
n = 0
for y in range(max(cy - 15, 0), min(cy + 16, h)):
    for x in range(max(cx - 15, 0), min(cx + 16, w)):
        r, g, b = px(x, y)
        if sys.argv[1] == "white":
            n += r >= 220 and g >= 220 and b >= 220
        else:
            n += r - b > 40 and g - b > 40 and abs(r - g) < 60
print(n)
' "$6"
}
shoot() { xwd -root -silent | convert xwd:- "$1"; }
# The labels a menu draws in the box X Y W H of a screenshot, less the
# scroll bar's 20 pixels on the right (menu_ink.py).
menuInk() {
  convert "$1" -crop "$(($4 - 20))x${5}+${2}+${3}" +repage ppm:- 2>/dev/null | PYTHONPATH="$here" python3 "$here/menu_ink.py"
}
# The program's visible windows, the menu's popup among them once open.
windows() { xdotool search --onlyvisible --classname corvel3d | wc -l; }
# The console's answer to one line: the first line it prints after it that
# is neither a log line nor the prompt.
answer() {
  before=$(wc -l <"$log")
  send "$1"
  waitFor 'tail -n +$((before + 1)) "$log" | grep -v "^\[ *[0-9]" | grep -v "^> *$" | grep -q .' || return 1
  tail -n +$((before + 1)) "$log" | grep -v "^\[ *[0-9]" | grep -v "^> *$" | grep . | head -n 1
}

send console
send '[corvelApp]'
waitFor '[ -n "$(shown)" ]' || fail "no app window appeared"
win=$(shown)
xdotool windowsize --sync "$win" 1200 960
openShowOfTables "$tables" known_show "$win"
waitFor '[ -n "$(glArea)" ]' || fail "no GL window"
set -- $(glArea)
gx=$1 gy=$2 gw=$3 gh=$4
markerX=$((gx + gw / 2))
markerY=$(python3 -c "print($gy + int($gh / 2 + (1 - 0.3 - 0.7 * 5 / 90) * $gh / 2 + 0.5))")
# Over the sky until the markers are drawn.
xdotool mousemove "$markerX" $((gy + gh / 6)) || fail "no pointer move"
before="$out/click_before.png"
waitFor 'shoot "$before" && [ "$(markerPixels "$before" markers)" -ge 20 ]' || fail "the markers are never drawn"
whiteBefore=$(markerPixels "$before" white)
[ "$(answer "[appCommand corvel_ :numSelectedPositions]")" = 0 ] || fail "a position is selected before the click"

# The click on the markers: P1 alone selected, its marker white.
xdotool mousemove "$markerX" "$markerY" || fail "no pointer move"
waitFor 'grep -q "3D view hover: position P1 " "$log"' || fail "the log never names P1 as hovered"
xdotool click 1 || fail "no click"
waitFor '[ "$(answer "[appCommand corvel_ :numSelectedPositions]")" = 1 ]' ||
  fail "the click selected $(answer "[appCommand corvel_ :numSelectedPositions]") positions, not one"
stem=$(answer "[appCommand corvel_ :formattedSelectedPositionsNameStem]")
case "$stem" in *P1*) ;; *) fail "the selected position is '$stem', not P1" ;; esac
shot="$out/click.png"
waitFor 'shoot "$shot" && [ "$(markerPixels "$shot" white)" -ge $((whiteBefore + 20)) ]' ||
  fail "P1's marker did not turn white ($(markerPixels "$shot" white) white pixels, $whiteBefore before)"
cp "$shot" "$shots/view_click.png" || fail "no copy"
echo "P1 selected alone, its marker white: $shots/view_click.png"

# The right click: the context menu of a position, closed by Escape.
count=$(windows)
ids() { xdotool search --onlyvisible --classname corvel3d | sort; }
idsBefore=$(ids)
xdotool click 3 || fail "no right click"
waitFor '[ "$(windows)" -gt "$count" ]' || fail "the right click opened no popup window"
popup=$(ids | grep -vxF "$idsBefore" | head -n 1)
xwininfo -root -tree | grep -q "$(printf '0x%x' "$popup")" || fail "the popup is not in the window tree"
menuShot="$out/click_menu.png"
set -- $(geometryOf "$popup")
mx=$1 my=$2 mw=$3 mh=$4
# The position's menu has more than three rows: at least three bands of
# text, and ink enough for their labels.
inked() {
  shoot "$menuShot" && ink=$(menuInk "$menuShot" "$mx" "$my" "$mw" "$mh") &&
    [ "$(echo "$ink" | head -n 1)" -ge 150 ] && [ "$(echo "$ink" | tail -n +2 | wc -l)" -ge 3 ]
}
waitFor inked || fail "the menu of ${mw}x${mh} at ($mx, $my) draws no labels: $(echo "$ink" | head -n 1) dark pixels in $(echo "$ink" | tail -n +2 | wc -l) bands"
cp "$menuShot" "$shots/view_click_menu.png" || fail "no copy of the menu's screenshot"
echo "the right click opened a popup with $(echo "$ink" | tail -n +2 | wc -l) rows of text: $shots/view_click_menu.png"
# Each label stands in the middle of its row of 33 pixels, not at its top.
offCentre=$(echo "$ink" | tail -n +2 | awk '{ m = ($1 + $2) / 2; r = int($1 / 33); d = m - (r * 33 + 16.5); if (d < 0) d = -d; if (d > 4) print $1 "-" $2 }')
[ -z "$offCentre" ] || fail "menu labels off the middle of their rows (bands $offCentre) in $menuShot"
echo "the labels stand in the middle of their rows"
# Down highlights the first row: the pressed colour c2cad3 all along it,
# behind its label and hot key too (less the scroll bar), none before.
rowWidth=$((mw - 24))
highlit() {
  shoot "$menuShot" &&
    n=$(convert "$menuShot" -crop "${rowWidth}x33+${mx}+${my}" +repage -fill black +opaque "#c2cad3" \
      -fill white -opaque "#c2cad3" -format "%[fx:int(mean*w*h)]" info:) && [ "$n" -ge "$1" ] && [ "$n" -le "$2" ]
}
highlit 0 0 || fail "the menu's first row is highlighted before a key ($n pixels)"
xdotool key Down || fail "no key"
waitFor "highlit $((rowWidth * 33 * 7 / 10)) $((rowWidth * 33))" ||
  fail "Down left the menu's first row without its highlight ($n of $((rowWidth * 33)) pixels)"
echo "Down highlighted the first row ($n of $((rowWidth * 33)) pixels)"
xdotool key Escape || fail "no key"
waitFor '[ "$(windows)" -eq "$count" ]' || fail "Escape left the popup open"
echo "Escape closed it"

# The menu again, and its fourth row ("Delete position") clicked.
xdotool mousemove "$markerX" "$markerY" click 3 || fail "no second right click"
waitFor '[ "$(windows)" -gt "$count" ]' || fail "the second right click opened no popup window"
popup=$(ids | grep -vxF "$idsBefore" | head -n 1)
set -- $(geometryOf "$popup")
mx=$1 my=$2 mw=$3 mh=$4
waitFor inked || fail "the second menu draws no labels"
band=$(echo "$ink" | sed -n 5p)
[ -n "$band" ] || fail "the menu has no fourth row of text"
set -- $band
xdotool mousemove $((mx + mw / 3)) $((my + ($1 + $2) / 2)) || fail "no pointer move"
sleep 0.3
xdotool click 1 || fail "no click on the menu's fourth row"
# P1 has events: the question of what goes with it comes first, and its
# first button (Delete) answers Return.
waitFor '[ -n "$(xdotool search --name "^Delete position$" 2>/dev/null)" ]' ||
  fail "Delete position asked nothing of the events that go with P1"
xdotool key Return || fail "no key"
waitFor '[ "$(windows)" -eq "$count" ]' || fail "the chosen item left the menu open"
exportTables
positions=$(awk -F, '$1 == "##positionsRow" { printf "%s%s", n++ ? " " : "", $2 }' "$csv.csv")
[ "$positions" = "P2 P3" ] || fail "after Delete position the positions are '$positions', not 'P2 P3'"
echo "Delete position removed P1: the positions are $positions"
send '[closeShow corvel_]'
waitFor '[ "$(titleOf "$win")" = "Corvel" ]' || fail "after closing the title is '$(titleOf "$win")'"
quitAndPass
