#!/bin/sh
# The hover of the 3D view on the display. The console program opens the
# known show (its positions all at the origin, the camera's target, drawn
# below the picture's centre as display_design_view.sh works out); xdotool
# moves the pointer onto the markers: the server's cursor (read through
# XFixes by CURSOR_PROGRAM) becomes the hand, the log names P1 as hovered,
# and P1's name label stands near the marker, highlighted. Moved onto the sky, the arrow comes back and the label
# goes. The screenshot hover.png is kept in SHOT_FOLDER.
#   display_design_view_hover.sh CONSOLE_PROGRAM CURSOR_PROGRAM OUTPUT_FOLDER SHOT_FOLDER KNOWN_SHOW_TABLES
# Runs under run_on_display.sh. It waits on state, never on time alone.
set -u
program=$1
cursorProgram=$2
out=$3
shots=$4
tables=$5
mkdir -p "$shots"
shots=$(cd "$shots" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$out"
out=$(cd "$out" && pwd)
rm -f "$out"/hover*.png
cd "$out" || exit 1
. "$here/display_console.sh"

# The cursor-font shapes the platform maps the arrow (1) and the hand (3) to.
arrow=$("$cursorProgram" 68)
hand=$("$cursorProgram" 60)
[ -n "$arrow" ] && [ -n "$hand" ] && [ "$arrow" != "$hand" ] || fail "no reference cursors ('$arrow', '$hand')"
cursorIs() { [ "$("$cursorProgram")" = "$1" ]; }

# Label pixels, light yellow as the highlighted label's (240, 208, 96)
# background shows, in a box around the markers' place
# of the GL area in the screenshot; prints the count. With "markers" the
# yellowish marker pixels within 15 of that place instead.
labelPixels() {
  set -- "$1" $(glArea) "${2:-label}"
  [ $# -eq 6 ] || { echo 0; return 1; }
  convert "$1" -crop "${4}x${5}+${2}+${3}" +repage ppm:- 2>/dev/null | PYTHONPATH="$here" python3 -c '
import sys
from ppm_image import read
w, h, px = read()
cx = w // 2
cy = int(h / 2 + (1 - 0.3 - 0.7 * 5 / 90) * h / 2 + 0.5)
if sys.argv[1] == "markers":
    n = 0
    for y in range(max(cy - 15, 0), min(cy + 16, h)):
        for x in range(max(cx - 15, 0), min(cx + 16, w)):
            r, g, b = px(x, y)
            if r - b > 40 and g - b > 40 and abs(r - g) < 60:
                n += 1
    print(n)
    sys.exit(0)
n = 0
for y in range(max(cy - 80, 0), min(cy + 40, h)):
    for x in range(max(cx - 120, 0), min(cx + 120, w)):
        r, g, b = px(x, y)
        if r >= 180 and g >= 150 and r - b >= 40:
            n += 1
print(n)
' "$6"
}
shoot() { xwd -root -silent | convert xwd:- "$1"; }
labelShown() { shoot "$1" && [ "$(labelPixels "$1")" -ge "$2" ]; }
labelGone() { shoot "$1" && [ "$(labelPixels "$1")" -le "$2" ]; }

send console
send '[corvelApp]'
waitFor '[ -n "$(shown)" ]' || fail "no app window appeared"
win=$(shown)
xdotool windowsize --sync "$win" 1200 960
send "[unsavedSessionSettingOrMissing corvel_ 'showAllPositionTooltips]"
waitFor 'grep -qxE "true|false" "$log"' || fail "the label option cannot be read"
if grep -qx true "$log"; then
  send "[toggleBoolSetting corvel_ 'unsavedSessionSettings 'showAllPositionTooltips]"
  send "[unsavedSessionSettingOrMissing corvel_ 'showAllPositionTooltips]"
  waitFor 'grep -qx false "$log"' || fail "the option that labels every position stays on"
fi
openShowOfTables "$tables" known_show "$win"
waitFor '[ -n "$(glArea)" ]' || fail "no GL window"
set -- $(glArea)
gx=$1 gy=$2 gw=$3 gh=$4
markerX=$((gx + gw / 2))
markerY=$(python3 -c "print($gy + int($gh / 2 + (1 - 0.3 - 0.7 * 5 / 90) * $gh / 2 + 0.5))")
# The pointer waits over the sky until the scene shows the markers, then
# moves onto them: P1, the first of the three at the same place.
xdotool mousemove "$markerX" $((gy + gh / 6)) || fail "no pointer move"
scene="$out/hover_scene.png"
waitFor 'shoot "$scene" && [ "$(labelPixels "$scene" markers)" -ge 20 ]' || fail "the markers are never drawn"
xdotool mousemove "$markerX" "$markerY" || fail "no pointer move"
waitFor 'grep -q "3D view hover: position P1 " "$log"' || fail "the log never names P1 as hovered"
waitFor 'cursorIs "$hand"' || fail "the cursor over P1 is not the hand: $("$cursorProgram") (hand $hand)"
shot="$out/hover.png"
waitFor 'labelShown "$shot" 150' || fail "no label of P1 near the marker ($(labelPixels "$shot") label pixels)"
hovered=$(labelPixels "$shot")
cp "$shot" "$shots/hover.png" || fail "no copy"

# Onto the sky, well above the horizon and away from the buttons.
xdotool mousemove "$markerX" $((gy + gh / 6)) || fail "no pointer move"
waitFor 'grep -q "3D view hover: nothing" "$log"' || fail "the hover did not end over the sky"
waitFor 'cursorIs "$arrow"' || fail "the cursor over the sky is not the arrow: $("$cursorProgram") (arrow $arrow)"
after="$out/hover_after.png"
waitFor 'labelGone "$after" $((hovered - 150))' ||
  fail "the label stays ($(labelPixels "$after") label pixels, $hovered while hovered)"
send '[closeShow corvel_]'
waitFor '[ "$(titleOf "$win")" = "Corvel" ]' || fail "after closing the title is '$(titleOf "$win")'"
quitAndPass
