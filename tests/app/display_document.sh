#!/bin/sh
# The console program shows a document in a window of the (virtual) display:
# a bordered table, a gradient box, a box with rounded corners, red text of
# 50 points and a background image. A screenshot of the whole screen must
# hold the red text and the table's border colour inside the window; it is
# kept as shot.png in the output folder for a person to look at. A click in
# the window must reach the document's buttonDown handler, which moves the
# platform's current directory where the console's [pwd] then finds it.
#   display_document.sh CONSOLE_PROGRAM OUTPUT_FOLDER
# Runs under run_on_display.sh. It waits on state, never on time alone: each
# wait gives up after a generous limit (the machine may be busy).
set -u
program=$1
out=$2
shot="$out/shot.png"
rm -f "$shot"
. "$(dirname "$0")/display_console.sh"

echo console >&3
echo '[display '\''[kml [body [buttonDown [cd "buttonDown-reached"]] [style {[backgroundColor "ffffff"] [marginSize 8] [height 600]}] [table [style {[width 300] [borderSize 3] [borderColor "0000ff"] [borderCollapse false] [borderSpacing 4]}] [tr [td [style {[widthFraction 0.5] [borderSize 1] [borderColor "0000ff"]}] "one"] [td [style {[widthFraction 0.5] [borderSize 1] [borderColor "0000ff"]}] "two"]] [tr [td [style {[widthFraction 0.5] [borderSize 1] [borderColor "0000ff"]}] "three"] [td [style {[widthFraction 0.5] [borderSize 1] [borderColor "0000ff"]}] "four"]]] [div [style {[width 200] [height 30] [backgroundColor "ffff00"] [backgroundGradientColor "00ff00"] [backgroundGradientType leftToRight]}]] [div [style {[width 120] [height 40] [backgroundColor "ff00ff"] [borderRadius 10]}]] [div [style {[fontColor "ff0000"] [fontSize 50]}] "Red text"] [div [style {[width 64] [height 64] [backgroundImageData {[kvg [[fillColor "00ffff"] [circle 36 36 30]]] [backgroundColor "000080"] [identifier dot]}]}]]]] :reset]' >&3

# The window: the program's windows are of the class k_window_class.
# (Looked up once and measured from that id: an id read twice could come
# back empty, and xwininfo without an id waits for a click.)
waitFor '[ -n "$(shown)" ]' || fail "no window appeared"
window=$(shown)
geometry=$(geometryOf "$window") || fail "window '$window' has no geometry"
set -- $geometry
x=$1 y=$2 w=$3 h=$4
[ -n "$x" ] && [ -n "$w" ] || fail "no geometry of window $window"
crop="${w}x${h}+${x}+${y}"

# Pixels of a colour inside the window in the screenshot.
count() { convert "$shot" -crop "$crop" +repage -depth 8 txt:- | grep -ci "$1"; }
painted() {
  xwd -root -silent | convert xwd:- "$shot" && [ "$(count '#FF0000')" -gt 200 ] && [ "$(count '#0000FF')" -gt 50 ]
}
waitFor painted || fail "the screenshot $shot lacks the red text or the blue border inside $crop"
red=$(count '#FF0000')
blue=$(count '#0000FF')
echo "window $crop: $red red and $blue border pixels; screenshot kept in $shot"

xdotool mousemove --sync $((x + w - 20)) $((y + h - 20)) click 1
reached() {
  echo '[pwd]' >&3
  sleep 0.2
  grep -q 'buttonDown-reached' "$log"
}
waitFor reached || fail "the click did not reach the buttonDown handler"
echo "the click reached the document's buttonDown handler"

quitAndPass
