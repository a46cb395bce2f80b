#!/bin/sh
# Mouse drags on the timeline strip of the running program: the console
# program makes the application object on the (virtual) display and opens
# the known show (a 30-second show of five events, from 1 to 4 s) in an app
# window 1200 pixels wide, so that the strip's 30 seconds take 40 pixels a
# second. xdotool drags the mark of sid 2 (2 s) right by 20 pixels, 500 ms:
# the script row's actionTime, read back from the show's tables exported as
# CSV, becomes 2.5 s, and the strip is painted again with the moment line at
# 2.5 s and none at 2 s (the screenshot after the drag is kept as
# timeline_drag.png in SHOT_FOLDER). The application's undo brings 2 s back,
# on the strip too (timeline_undo.png). A Shift-drag over the background from 0.5 s to 2.5 s
# selects the rows of sids 1 and 2 in the script table (two selected rows,
# and offsetting the selection moves exactly those two).
#   display_timeline_drag.sh CONSOLE_PROGRAM OUTPUT_FOLDER SHOT_FOLDER KNOWN_SHOW_TABLES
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
rm -f "$out/timeline_drag.png" "$out/timeline_undo.png"
cd "$out" || exit 1
. "$here/display_console.sh"
# The colour of a screen pixel as "r g b".
pixel() {
  convert "$1" -crop "1x1+$2+$3" +repage -depth 8 txt:- |
    sed -n 's/.*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3/p' | head -n 1
}
# The number of distinct colours of a screen rectangle (w x h + x + y).
colours() { convert "$1" -crop "$2" +repage -format %k info:; }
# The first screen row from TOP down (HEIGHT rows) where the column X of the
# screenshot holds an event's mark: a light blue dot on the moment line.
markRow() {
  convert "$1" -crop "1x$4+$2+$3" +repage -depth 8 txt:- |
    sed -n 's/^0,\([0-9]*\): *(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3 \4/p' |
    awk -v top="$3" '$4 > 150 && $4 > $2 + 40 { print top + $1; exit }'
}
# The script rows' action times (as the show writes them, in row order) of the show's tables
# exported as CSV.
t1=00:01.000 t2=00:02.000 t3=00:03.000 t4=00:04.000
actionTimes() {
  exportTables
  awk -F, '$1 == "##scriptHeader" { for (i = 2; i <= NF; ++i) if ($i == "actionTime") c = i }
    $1 == "##scriptRow" && c { printf "%s%s", n++ ? " " : "", $c }' "$csv.csv"
}

# A drag of the left button from (X, Y) right in twenty moves of STEP
# pixels. The program reads the pointer in its event pump: the steps are
# paced so that the press and each move reach it apart.
pointerDrag() {
  xdotool mousemove --sync "$1" "$2"
  sleep 0.3
  xdotool mousedown 1
  sleep 0.3
  for step in $(seq 1 20); do
    xdotool mousemove --sync $(($1 + step * $3)) "$2"
    sleep 0.1
  done
  sleep 0.3
  xdotool mouseup 1
}

send console
send '[corvelApp]'
waitFor '[ -n "$(shown)" ]' || fail "no app window appeared"
win=$(shown)
xdotool windowsize --sync "$win" 1200 600
openShowOfTables "$tables" known_show "$win"
set -- $(geometryOf "$win")
x=$1 y=$2 w=$3 h=$4
[ "$w" = 1200 ] || fail "the app window is $w pixels wide, not 1200"
bottom=$((y + h))
# The strip: 173 pixels above the 13-pixel scroll bar.
stripTop=$((bottom - 13 - 173))
at() { echo $((x + (w * $1 + 15000) / 30000)); }
lineRow=$((stripTop + 80))
# Whether SHOT shows a moment line at the time MS: its pixel on the line row
# differs from the strip's background there, taken at 1.5 s where no event
# ever stands.
lineAt() { [ "$(pixel "$1" $(at $2) $lineRow)" != "$(pixel "$1" $(at 1500) $lineRow)" ]; }
# Takes a screenshot into SHOT.
screenshot() { xwd -root -silent | convert xwd:- "$1"; }
shot="$out/timeline_before.png"
waitFor 'xwd -root -silent | convert xwd:- "$shot" && [ "$(pixel "$shot" $(at 2000) $lineRow)" = "81 87 66" ]' ||
  fail "no moment line at 2 s (column $(at 2000)) before the drag"
! lineAt "$shot" 2500 || fail "a moment line at 2.5 s (column $(at 2500)) before the drag"
[ "$(actionTimes)" = "$t1 $t2 $t3 $t3 $t4" ] || fail "the show starts with the action times '$(actionTimes)'"

# The mark of sid 2, the only event at 2 s, pressed and dragged right by
# 20 pixels in twenty moves.
mark=$(markRow "$shot" $(at 2000) $((stripTop + 10)) 120)
[ -n "$mark" ] || fail "no mark of sid 2 on the moment line at 2 s"
from=$(at 2000)
pointerDrag "$from" "$mark" 1
waitFor '[ "$(actionTimes)" = "$t1 00:02.500 $t3 $t3 $t4" ]' || fail "after the drag the action times are '$(actionTimes)'"
# The strip shows the moved mark without any other event on the display.
shot="$out/timeline_drag.png"
waitFor 'screenshot "$shot" && lineAt "$shot" 2500 && ! lineAt "$shot" 2000'
dragged=$?
cp "$shot" "$shots/timeline_drag.png" || fail "no screenshot after the drag"
[ $dragged = 0 ] || fail "after the drag the strip has no moment line at 2.5 s (column $(at 2500)) or still one at 2 s"

# One undo step for the whole drag, on the strip too.
send "[undo corvel_ 0]"
waitFor '[ "$(actionTimes)" = "$t1 $t2 $t3 $t3 $t4" ]' || fail "after the undo the action times are '$(actionTimes)'"
shot="$out/timeline_undo.png"
waitFor 'screenshot "$shot" && lineAt "$shot" 2000 && ! lineAt "$shot" 2500' ||
  fail "after the undo the strip has no moment line at 2 s (column $(at 2000)) or still one at 2.5 s"

# A Shift-drag over the background (below the marks, above the ruler) from
# 0.5 s to 2.5 s: the rows of sids 1 and 2 become the script selection.
band=$((stripTop + 95))
from=$(at 500)
xdotool keydown shift
pointerDrag "$from" "$band" 4
xdotool keyup shift
send "[numRepresentedSelectedEvents corvel_]"
waitFor 'grep -qx "2" "$log"' || fail "the range selection did not select two rows"
send "[offsetTimes corvel_ 10000]"
waitFor '[ "$(actionTimes)" = "00:11.000 00:12.000 $t3 $t3 $t4" ]' || fail "offsetting the selection gives the action times '$(actionTimes)'"
send "[undo corvel_ 0]"
waitFor '[ "$(actionTimes)" = "$t1 $t2 $t3 $t3 $t4" ]' || fail "after the last undo the action times are '$(actionTimes)'"
send '[closeShow corvel_]'
waitFor '[ "$(titleOf "$win")" = "Corvel" ]' || fail "after closing the title is '$(titleOf "$win")'"
quitAndPass
